#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QMap>
#include <QString>
#include <vector>

namespace KeyringTesting {

// An item as the Secret Service holds it, read over D-Bus without the keychain layer.
struct RawItem {
    QMap<QString, QString> attributes;
    QByteArray secret;
    QString contentType;
};

// Whether this process has a session bus (the Secret Service lives on it).
bool hasSessionBus();
// The items whose attributes include these, unlocked ones only.
std::vector<RawItem> rawItems(const QMap<QString, QString>& attributes);
// Stores an item in the default collection, replacing one with the same attributes.
bool createItem(const QMap<QString, QString>& attributes, const QByteArray& secret);
// Deletes the items whose attributes include these.
void deleteItems(const QMap<QString, QString>& attributes);

}  // namespace KeyringTesting
