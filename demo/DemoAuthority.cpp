/*
 * Acts as an OAuth authority for the demo: it issues one-time authorization codes, exchanges codes
 * and refresh tokens for grants, records revocations and checks bearer headers. A token is a
 * base64url payload, a dot, and the hex of the first 12 bytes of an HMAC-SHA256 over that payload.
 * verified checks a token by signing its payload again.
 */
#include "demo/DemoAuthority.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QUrlQuery>
#include <variant>

namespace Tavrin::Demo {
namespace {

// Not a secret: it only keeps the demo's own tokens apart from made-up ones.
const QByteArray signingKey = "tavrin demo world token key";
// Codes stay redeemable for 600 units of the clock, up to and including their expiry.
constexpr std::int64_t codeLifetime = 600;

QString formValue(const QUrlQuery& form, const char* name) {
    return form.queryItemValue(QLatin1String(name), QUrl::FullyDecoded);
}

}  // namespace

DemoAuthority::DemoAuthority(QString clientId, std::int64_t accessTokenLifetime, Clock clock)
    : clientId_(std::move(clientId)), lifetime_(accessTokenLifetime), clock_(std::move(clock)) {}

QString DemoAuthority::nonce() {
    // A random 64-bit number in base 36, followed by an ever-increasing counter.
    return QString::number(QRandomGenerator::global()->generate64(), 36) +
           QString::number(++counter_, 36);
}

QString DemoAuthority::issueCode(const QString& redirectUri, const QString& scope) {
    const QString code = nonce();
    codes_[code] = {redirectUri, scope, clock_() + codeLifetime};
    return code;
}

QString DemoAuthority::sign(const QByteArray& payload) const {
    const QByteArray mac =
        QMessageAuthenticationCode::hash(payload, signingKey, QCryptographicHash::Sha256);
    return QString::fromLatin1(
        payload.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals) + '.' +
        mac.left(12).toHex());
}

std::optional<QByteArray> DemoAuthority::verified(const QString& token) const {
    const auto dot = token.indexOf(QLatin1Char('.'));
    // A missing dot (-1) or an empty payload (0) is refused.
    if (dot <= 0) return std::nullopt;
    const auto payload = QByteArray::fromBase64Encoding(
        token.left(dot).toLatin1(),
        QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!payload) return std::nullopt;
    // Signing the decoded payload again must give back the whole token. This checks the MAC and
    // refuses any other encoding of the same payload.
    if (sign(*payload) != token) return std::nullopt;
    return *payload;
}

DemoAuthority::Grant DemoAuthority::grant(const QString& scope, bool withRefreshToken) {
    Grant g;
    g.expiresIn = lifetime_;
    g.scope = scope;
    const QByteArray expiry = QByteArray::number(qint64(clock_() + lifetime_));
    // The access payload is a|expiry|scope|nonce, where the expiry is now plus the lifetime; the
    // nonce makes two grants in one instant differ.
    g.accessToken = sign("a|" + expiry + '|' + scope.toUtf8() + '|' + nonce().toLatin1());
    // Refresh payloads carry no expiry, only r|scope|nonce.
    if (withRefreshToken) g.refreshToken = sign("r|" + scope.toUtf8() + '|' + nonce().toLatin1());
    return g;
}

std::variant<DemoAuthority::Grant, DemoAuthority::Refusal> DemoAuthority::token(
    const QByteArray& authorization, const QByteArray& body) {
    // Clients authenticate with Basic authorization of the client ID, a colon and an empty secret.
    const QByteArray expected = "Basic " + (clientId_.toUtf8() + ':').toBase64();
    if (authorization != expected) return Refusal::invalidClient;
    const QUrlQuery form(QString::fromUtf8(body));
    const QString grantType = formValue(form, "grant_type");
    if (grantType == QLatin1String("authorization_code")) {
        auto pending = codes_.find(formValue(form, "code"));
        if (pending == codes_.end()) return Refusal::invalidGrant;
        const PendingCode code = pending->second;
        codes_.erase(pending);  // used once, whatever the outcome
        // An expired code, or a redirect URI other than the one it was issued for, is refused
        // after the code is already gone.
        if (code.expiresAt < clock_() || code.redirectUri != formValue(form, "redirect_uri"))
            return Refusal::invalidGrant;
        return grant(code.scope, true);
    }
    if (grantType == QLatin1String("refresh_token")) {
        // The revocation list is checked on the raw form value, before the signature.
        if (revoked_.count(formValue(form, "refresh_token"))) return Refusal::invalidGrant;
        const auto payload = verified(formValue(form, "refresh_token"));
        if (!payload || !payload->startsWith("r|")) return Refusal::invalidGrant;
        // A refresh grants only a new access token, for the scope in the token's second field; the
        // client keeps its refresh token.
        return grant(QString::fromUtf8(payload->split('|').value(1)), false);
    }
    return Refusal::unsupportedGrantType;
}

bool DemoAuthority::revoke(const QByteArray& authorization, const QByteArray& body) {
    const QByteArray expected = "Basic " + (clientId_.toUtf8() + ':').toBase64();
    if (authorization != expected) return false;
    // Any token the form names is recorded, signed or not; the method refuses only a wrong client.
    revoked_.insert(formValue(QUrlQuery(QString::fromUtf8(body)), "token"));
    return true;
}

bool DemoAuthority::acceptsBearer(const QByteArray& authorization) const {
    if (!authorization.startsWith("Bearer ")) return false;
    const auto payload = verified(QString::fromLatin1(authorization.mid(7)));
    if (!payload || !payload->startsWith("a|")) return false;
    bool ok = false;
    // The second field of an a| payload is its expiry, and the token is accepted only while that
    // expiry is later than now.
    const qint64 expiry = payload->split('|').value(1).toLongLong(&ok);
    return ok && expiry > clock_();
}

}  // namespace Tavrin::Demo
