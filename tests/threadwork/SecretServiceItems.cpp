/*
 * Plants, reads and removes Secret Service items for tests by calling `org.freedesktop.secrets`
 * directly on the D-Bus session bus, below the keychain layer. Each operation is a blocking method
 * call. Creating and reading first open a "plain" session, because a secret travels inside a
 * `Secret` structure tied to a session path, and they close that session afterwards.
 * `registerTypes` must run before the attribute map or `Secret` is marshalled. It is reached
 * through `openSession` or `search`, which every public operation except `hasSessionBus` calls
 * first.
 */
#include "SecretServiceItems.h"

#include <QDBusArgument>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <optional>

namespace {

using Attributes = QMap<QString, QString>;

// The Secret Service's (oayays) structure.
struct Secret {
    // The path of the session the secret is sent through. `parameters` stays empty for a plain
    // session.
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

// The fields must go in the order of the (oayays) signature: object path, two byte arrays, then a
// string. `operator>>` reads them back in the same order.
QDBusArgument& operator<<(QDBusArgument& argument, const Secret& secret) {
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, Secret& secret) {
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}

}  // namespace

// Lets `QVariant` hold a `Secret`, which both `QVariant::fromValue` and `qdbus_cast` need.
Q_DECLARE_METATYPE(Secret)

namespace KeyringTesting {
namespace {

constexpr const char* secretsName = "org.freedesktop.secrets";

void registerTypes() {
    // A static local's initialiser runs once, even across threads, so the two types are registered
    // a single time.
    static const bool registered = [] {
        qDBusRegisterMetaType<Attributes>();
        qDBusRegisterMetaType<Secret>();
        return true;
    }();
    (void)registered;
}

QDBusMessage call(const QString& path, const QString& interface, const QString& method,
                  const QList<QVariant>& arguments) {
    auto message = QDBusMessage::createMethodCall(secretsName, path, interface, method);
    message.setArguments(arguments);
    // A blocking call. A failure comes back as an error reply rather than an exception, so callers
    // check the reply type or ignore it.
    return QDBusConnection::sessionBus().call(message);
}

QList<QDBusObjectPath> search(const Attributes& attributes) {
    registerTypes();
    auto reply = call("/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "SearchItems",
                      {QVariant::fromValue(attributes)});
    // An error or an empty reply yields no paths, so `rawItems` and `deleteItems` then do nothing.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(0));
}

// A "plain" session: secrets pass as they are stored.
std::optional<QDBusObjectPath> openSession() {
    registerTypes();
    auto opened = call("/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "OpenSession",
                       {"plain", QVariant::fromValue(QDBusVariant(QString()))});
    if (opened.type() != QDBusMessage::ReplyMessage || opened.arguments().size() < 2) return {};
    return opened.arguments().at(1).value<QDBusObjectPath>();
}

void closeSession(const QDBusObjectPath& session) {
    call(session.path(), "org.freedesktop.Secret.Session", "Close", {});
}

}  // namespace

bool hasSessionBus() {
    return QDBusConnection::sessionBus().isConnected();
}

bool createItem(const Attributes& attributes, const QByteArray& secret) {
    auto session = openSession();
    if (!session) return false;
    QVariantMap properties{
        {"org.freedesktop.Secret.Item.Label", QString("Tavrin test item")},
        {"org.freedesktop.Secret.Item.Attributes", QVariant::fromValue(attributes)}};
    // Creates the item in the collection behind the default alias, and the final `true` asks the
    // service to replace a matching item. The session is closed whether or not creation succeeded.
    auto created =
        call("/org/freedesktop/secrets/aliases/default", "org.freedesktop.Secret.Collection",
             "CreateItem",
             {properties, QVariant::fromValue(Secret{*session, {}, secret, "text/plain"}), true});
    closeSession(*session);
    return created.type() == QDBusMessage::ReplyMessage;
}

std::vector<RawItem> rawItems(const Attributes& attributes) {
    auto opened = openSession();
    if (!opened) return {};
    const auto session = *opened;
    std::vector<RawItem> items;
    for (const auto& path : search(attributes)) {
        RawItem item;
        // Each found item costs two calls: one for its attributes, one for its secret. If either
        // call fails, that field stays empty, but the item is still returned.
        auto properties = call(path.path(), "org.freedesktop.DBus.Properties", "Get",
                               {"org.freedesktop.Secret.Item", "Attributes"});
        if (!properties.arguments().isEmpty()) {
            // Properties.Get returns the map wrapped in a variant, so it is unwrapped from
            // `QDBusVariant` before the cast.
            item.attributes = qdbus_cast<Attributes>(
                properties.arguments().at(0).value<QDBusVariant>().variant());
        }
        auto secret = call(path.path(), "org.freedesktop.Secret.Item", "GetSecret",
                           {QVariant::fromValue(session)});
        if (!secret.arguments().isEmpty()) {
            auto value = qdbus_cast<Secret>(secret.arguments().at(0));
            item.secret = value.value;
            item.contentType = value.contentType;
        }
        items.push_back(std::move(item));
    }
    closeSession(session);
    return items;
}

void deleteItems(const Attributes& attributes) {
    // Deleting needs no session, because no secret is transferred.
    for (const auto& path : search(attributes))
        call(path.path(), "org.freedesktop.Secret.Item", "Delete", {});
}

}  // namespace KeyringTesting
