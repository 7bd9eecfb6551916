#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "Threadwork/client/OAuthCredential.h"
#include "Threadwork/client/keychain/Keychain.h"

namespace Basalt {
class SerialQueue;
}

namespace Threadwork {

// The client's credential, in memory and in the keyring item (account "credential"). The keyring
// is read and written only on a thread of the store's own: a slow or broken keyring never holds
// up the caller, the GUI thread above all, and the copy in memory answers at once.
class CredentialStore : public std::enable_shared_from_this<CredentialStore> {
public:
    using Loaded = std::function<void(std::optional<OAuthCredential>)>;

    static std::shared_ptr<CredentialStore> create(std::shared_ptr<Keychain> keychain,
                                                   QString service);
    ~CredentialStore();

    // Reads the keyring the first time it is asked; hands over the credential known afterwards,
    // on the store's thread. A credential set meanwhile wins over the item.
    void load(Loaded done);
    bool isLoaded() const;
    // Nothing while not loaded, or when there is no credential.
    std::optional<OAuthCredential> current() const;

    // Makes it the credential; the keyring item follows.
    void replace(OAuthCredential credential);
    // Replaces `previous` by `renewed` only while `previous` is still the credential, so that a
    // renewal that lost a race with a new sign-in changes nothing. Says whether it replaced.
    bool replaceIfCurrent(const OAuthCredential& previous, OAuthCredential renewed);
    // No credential from now on, in memory and, afterwards, in the keyring.
    void clear();

    // The item's data: the UTF-8 JSON of the credential.
    static QByteArray storedForm(const OAuthCredential& credential);

private:
    CredentialStore(std::shared_ptr<Keychain> keychain, QString service);
    std::optional<OAuthCredential> readItem() const;
    // With the lock held, so that the writes reach the keyring in the order of the replacements.
    void writeLocked(const OAuthCredential& credential);
    void removeItemLocked();

    std::shared_ptr<Keychain> keychain_;
    QString service_;
    std::shared_ptr<Basalt::SerialQueue> worker_;

    mutable std::mutex mutex_;
    bool loaded_ = false;
    std::optional<OAuthCredential> credential_;
};

}  // namespace Threadwork
