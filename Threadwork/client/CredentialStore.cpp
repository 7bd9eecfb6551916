/*
 * Keeps one OAuth credential in memory under `mutex_` and mirrors it into a keychain item through
 * tasks on a worker queue. `load` runs on the worker: its first run reads and decodes the item,
 * accepting the current JSON form or the Base64 form, and later runs just report what is held.
 * `replace`, `replaceIfCurrent` and `clear` change memory at once under the lock and schedule the
 * keychain write or removal. Every task holds a shared_ptr to the store, so stores are made only
 * through `create`, which makes `shared_from_this` usable.
 */
#include "Threadwork/client/CredentialStore.h"

#include "Basalt/stream/Scheduler.h"
#include "Threadwork/ThreadworkLog.h"
#include "Threadwork/model/Validation.h"

namespace Threadwork {
namespace {

constexpr const char* credentialAccount = "credential";

std::string utf8OrNil(const QByteArray& bytes) {
    std::string text = bytes.toStdString();
    // Bytes that are not valid UTF-8 appear in the log as "<nil>".
    return isValidUtf8(text) ? text : "<nil>";
}

Basalt::Result<OAuthCredential, Basalt::DecodingError> decodeStored(const QByteArray& data) {
    return Basalt::decode<OAuthCredential>(
        std::string_view(data.constData(), std::size_t(data.size())));
}

// Earlier builds stored the Base64 text of the JSON; such an item stays readable.
std::optional<OAuthCredential> decodeEarlierForm(const QByteArray& data) {
    // Aborting on any non-Base64 byte means ordinary JSON, with its braces and quotes, is never
    // misread as this form.
    auto decoded = QByteArray::fromBase64Encoding(data, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty()) return std::nullopt;
    auto credential = decodeStored(decoded.decoded);
    if (!credential) return std::nullopt;
    return credential.value();
}

}  // namespace

std::shared_ptr<CredentialStore> CredentialStore::create(std::shared_ptr<Keychain> keychain,
                                                         QString service) {
    // Owned by a shared_ptr from the start, as `shared_from_this` in the tasks requires.
    return std::shared_ptr<CredentialStore>(
        new CredentialStore(std::move(keychain), std::move(service)));
}

CredentialStore::CredentialStore(std::shared_ptr<Keychain> keychain, QString service)
    : keychain_(std::move(keychain)),
      service_(std::move(service)),
      worker_(std::make_shared<Basalt::SerialQueue>("Threadwork.credential")) {}

CredentialStore::~CredentialStore() = default;

QByteArray CredentialStore::storedForm(const OAuthCredential& credential) {
    return QByteArray::fromStdString(Basalt::encode(credential));
}

void CredentialStore::load(Loaded done) {
    worker_->schedule([self = shared_from_this(), done = std::move(done)] {
        // The keychain is read without holding the lock. The check is repeated under the lock,
        // because `replace` or `clear` may have run meanwhile, and their value must not be
        // overwritten by what was read.
        if (!self->isLoaded()) {
            auto read = self->readItem();
            std::lock_guard lock(self->mutex_);
            if (!self->loaded_) {
                self->credential_ = std::move(read);
                self->loaded_ = true;
            }
        }
        // `done` runs on the worker thread, after the lock is released.
        done(self->current());
    });
}

bool CredentialStore::isLoaded() const {
    std::lock_guard lock(mutex_);
    return loaded_;
}

std::optional<OAuthCredential> CredentialStore::current() const {
    std::lock_guard lock(mutex_);
    return credential_;
}

void CredentialStore::replace(OAuthCredential credential) {
    std::lock_guard lock(mutex_);
    credential_ = std::move(credential);
    // Marking it loaded stops a later `load` from overwriting this value with the keychain
    // contents.
    loaded_ = true;
    // Only schedules the write, so the lock is held briefly.
    writeLocked(*credential_);
}

bool CredentialStore::replaceIfCurrent(const OAuthCredential& previous, OAuthCredential renewed) {
    std::lock_guard lock(mutex_);
    // Another thread may have replaced or cleared the credential meanwhile; then `renewed` is
    // dropped and false is returned.
    if (credential_ != previous) return false;
    credential_ = std::move(renewed);
    writeLocked(*credential_);
    return true;
}

void CredentialStore::clear() {
    std::lock_guard lock(mutex_);
    credential_.reset();
    loaded_ = true;
    removeItemLocked();
}

std::optional<OAuthCredential> CredentialStore::readItem() const {
    auto data = keychain_->read(service_, credentialAccount);
    if (!data) {
        threadworkLog().debug("did not find credential in keychain");
        return std::nullopt;
    }
    auto decoded = decodeStored(*data);
    std::optional<OAuthCredential> credential;
    if (decoded) {
        credential = std::move(decoded).value();
    } else {
        // The earlier form is tried only when the current form fails to decode.
        credential = decodeEarlierForm(*data);
    }
    if (!credential) {
        // The error reported is the current-form decode's; the raw bytes are marked private.
        threadworkLog().error(
            "failed to decode credential from keychain: %{public}@\nRaw data (%{public}@ "
            "bytes):\n%{private}@",
            decoded.error().description(), data->size(), utf8OrNil(*data));
        return std::nullopt;
    }
    threadworkLog().debug("fetched credential from keychain (expiring %{public}@)",
                          debugText(credential->accessTokenExpiresAt));
    return credential;
}

void CredentialStore::writeLocked(const OAuthCredential& credential) {
    // The task holds the store: the last owner to let go may be a task, and never has to wait
    // for the keyring.
    worker_->schedule([self = shared_from_this(), data = storedForm(credential),
                       expiry = credential.accessTokenExpiresAt] {
        // A failed write is not the caller's problem: the credential still works for this
        // session.
        self->keychain_->write(self->service_, credentialAccount, data);
        threadworkLog().debug("saved credential into keychain (expiring %{public}@)",
                              debugText(expiry));
    });
}

void CredentialStore::removeItemLocked() {
    worker_->schedule([self = shared_from_this()] {
        // The result of the removal decides which line is logged.
        if (self->keychain_->remove(self->service_, credentialAccount))
            threadworkLog().debug("removed credential from keychain");
        else
            threadworkLog().error("failed to remove credential from keychain");
    });
}

}  // namespace Threadwork
