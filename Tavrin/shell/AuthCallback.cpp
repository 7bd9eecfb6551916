#include "Tavrin/shell/AuthCallback.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace Tavrin {
namespace {

// The host as written: QUrl lowers the case of scheme and host, and the comparison must not.
QString writtenHost(const QString& text) {
    const qsizetype start = text.indexOf(QStringLiteral("://"));
    if (start < 0) return {};
    QString authority = text.mid(start + 3);
    const qsizetype end = authority.indexOf(QRegularExpression(QStringLiteral("[/?#]")));
    if (end >= 0) authority.truncate(end);
    const qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
    if (at >= 0) authority.remove(0, at + 1);
    const qsizetype port = authority.lastIndexOf(QLatin1Char(':'));
    if (port >= 0) authority.truncate(port);
    return authority;
}

// The first item of that name that has a value ("state" alone has none; "state=" is empty).
std::optional<QString> firstValue(const QUrlQuery& query, const QString& name) {
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key != name) continue;
        if (value.isNull()) return std::nullopt;
        return value;
    }
    return std::nullopt;
}

}  // namespace

std::optional<AuthCallback> AuthCallback::parse(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    if (!text.startsWith(QLatin1String("tavrin:")) || url.scheme() != QLatin1String("tavrin"))
        return std::nullopt;
    if (url.host() != QLatin1String("auth") || writtenHost(text) != QLatin1String("auth"))
        return std::nullopt;
    if (url.path(QUrl::FullyDecoded) != QLatin1String("/callback")) return std::nullopt;
    const QUrlQuery query(url);
    auto state = firstValue(query, QStringLiteral("state"));
    auto code = firstValue(query, QStringLiteral("code"));
    if (!state || !code) return std::nullopt;
    return AuthCallback{*state, *code};
}

}  // namespace Tavrin
