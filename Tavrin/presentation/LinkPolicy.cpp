#include "Tavrin/presentation/LinkPolicy.h"

#include <QRegularExpression>

namespace Tavrin {
namespace {

// A tool tip shows the start of a long address, where its scheme and host are.
constexpr qsizetype shownCharacters = 300;

QString shortened(QString text) {
    if (text.size() <= shownCharacters) return text;
    text.truncate(shownCharacters);
    return text + QChar(0x2026);
}

bool isWebPage(const QUrl& url) {
    const QString scheme = url.scheme();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ||
            scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0);
}

// "r/AskScience", "u/someone": the site's own paths as people write them, without the slash.
bool isBareSitePath(const QString& path) {
    static const QRegularExpression sitePath(QStringLiteral("^(r|u|user)/\\w"));
    return sitePath.match(path).hasMatch();
}

LinkRefusal refusalOf(const QUrl& link) {
    const QString address = shortened(link.toString(QUrl::FullyEncoded));
    if (address.trimmed().isEmpty()) return {QStringLiteral("This link has no address.")};
    if (!link.scheme().isEmpty()) {
        return {QStringLiteral("Not opened: Tavrin opens web pages (http and https) only, and "
                               "this is a \u201c%1:\u201d link.\n%2")
                    .arg(link.scheme(), address)};
    }
    return {QStringLiteral("Not opened: \u201c%1\u201d is not the address of a web page.")
                .arg(address)};
}

}  // namespace

LinkPolicy::LinkPolicy(QUrl webBase) : webBase_(std::move(webBase)) {}

Basalt::Result<QUrl, LinkRefusal> LinkPolicy::decide(const QString& link) const {
    return decide(QUrl(link));
}

Basalt::Result<QUrl, LinkRefusal> LinkPolicy::decide(const QUrl& link) const {
    if (!link.isValid() || link.isEmpty()) return Basalt::fail(refusalOf(link));
    QUrl target = link;
    if (link.scheme().isEmpty()) {
        QUrl onSite = link;
        const QString path = link.path();
        if (link.host().isEmpty() && !path.startsWith(QLatin1Char('/'))) {
            // Any other relative path would name a file next to whatever the text came from.
            if (!isBareSitePath(path)) return Basalt::fail(refusalOf(link));
            onSite.setPath(QLatin1Char('/') + path);
        }
        target = webBase_.resolved(onSite);
    }
    if (!isWebPage(target)) return Basalt::fail(refusalOf(link));
    // "https://www.reddit.com@elsewhere.example/" reads as one site and opens another: what
    // opens, and what the pointer shows, is the host alone.
    target.setUserInfo(QString());
    return target;
}

QString LinkPolicy::describe(const QUrl& link) const {
    const auto decision = decide(link);
    if (!decision) return decision.error().message;
    return shortened(decision.value().toString(QUrl::FullyEncoded));
}

}  // namespace Tavrin
