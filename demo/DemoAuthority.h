#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <variant>

namespace Tavrin::Demo {

// Sign-in for the demo: authorisation codes, and access and refresh tokens. Tokens carry their
// own expiry and scope under a signature, so that a signed-in program stays signed in when the
// demo is started again; codes are kept in memory and used once.
class DemoAuthority {
public:
    using Clock = std::function<std::int64_t()>;  // seconds since 1970

    struct Grant {
        QString accessToken;
        QString refreshToken;  // empty for a refresh
        std::int64_t expiresIn = 0;
        QString scope;
    };
    enum class Refusal { invalidGrant, invalidClient, unsupportedGrantType };

    DemoAuthority(QString clientId, std::int64_t accessTokenLifetime, Clock clock);

    const QString& clientId() const { return clientId_; }

    // After Allow: a code for the redirect address and scope, good for ten minutes.
    QString issueCode(const QString& redirectUri, const QString& scope);
    // The token endpoint: "Authorization: Basic ..." and the form body.
    std::variant<Grant, Refusal> token(const QByteArray& authorization, const QByteArray& body);
    // Whether "Authorization: Bearer <token>" holds a token that has not expired.
    bool acceptsBearer(const QByteArray& authorization) const;
    // The revocation endpoint (sign-out): a refresh token named in the form body is refused from
    // then on. False when the client is not the demo's.
    bool revoke(const QByteArray& authorization, const QByteArray& body);

private:
    struct PendingCode {
        QString redirectUri;
        QString scope;
        std::int64_t expiresAt;
    };

    Grant grant(const QString& scope, bool withRefreshToken);
    QString sign(const QByteArray& payload) const;
    std::optional<QByteArray> verified(const QString& token) const;
    QString nonce();

    QString clientId_;
    std::int64_t lifetime_;
    Clock clock_;
    std::map<QString, PendingCode> codes_;
    std::set<QString> revoked_;
    quint64 counter_ = 0;
};

}  // namespace Tavrin::Demo
