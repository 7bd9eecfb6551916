/*
 * Builds the demo's HTML pages as UTF-8 bytes. Each public function makes a body and hands it to
 * page, which wraps it in one shared document with an inline style sheet. Text from a request or
 * from the world is HTML-escaped before it enters a body, because page inserts the body as it is.
 */
#include "demo/DemoPages.h"

#include <QStringList>

#include "demo/DemoJson.h"

namespace Tavrin::Demo {
namespace {

// The title is escaped here, but the body goes in raw, so each caller escapes its own pieces
// before passing them.
QByteArray page(const QString& title, const QString& body) {
    const QString html =
        QStringLiteral(
            "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
            "<meta name=\"viewport\" content=\"width=device-width\"><title>%1</title><style>"
            "body{font-family:sans-serif;max-width:36em;margin:3em auto;padding:0 1em;"
            "color:#222;background:#fafafa}a.button{display:inline-block;padding:.6em 1.6em;"
            "margin:.4em .6em .4em 0;border-radius:6px;text-decoration:none;font-weight:bold}"
            "#allow{background:#2a6df4;color:#fff}#decline{background:#ddd;color:#222}"
            "pre{white-space:pre-wrap;background:#fff;padding:1em;border:1px solid #ddd}"
            "</style></head><body>\n%2\n</body></html>\n")
            .arg(title.toHtmlEscaped(), body);
    return html.toUtf8();
}

// Turns a space-separated scope into list items. A known name becomes its plain meaning and
// anything else is shown escaped, so "read foo" gives two items: "read posts and comments" and
// "foo".
QString describeScope(const QString& scope) {
    static const QList<QPair<QString, QString>> known{
        {"identity", "know your user name"},
        {"read", "read posts and comments"},
        {"mysubreddits", "see the subreddits you follow"},
        {"vote", "vote on posts and comments"}};
    QStringList items;
    for (const auto& part : scope.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        QString text = part.toHtmlEscaped();
        for (const auto& [name, meaning] : known) {
            if (name == part) text = meaning;
        }
        items << QStringLiteral("<li>%1</li>").arg(text);
    }
    return items.join(QString());
}

}  // namespace

QByteArray DemoPages::authorize(const QString& clientId, const QString& scope, const QUrl& allowUrl,
                                const QUrl& declineUrl) {
    // Each address is percent-encoded first and then HTML-escaped, because the "&" between query
    // items must appear as "&amp;" inside href.
    const QString body =
        QStringLiteral(
            "<h1>Tavrin demo world</h1><p>The program <b>%1</b> asks to:</p><ul>%2</ul>"
            "<p>This is the local demo: nothing leaves your computer.</p><p>"
            "<a class=\"button\" id=\"allow\" href=\"%3\">Allow</a>"
            "<a class=\"button\" id=\"decline\" href=\"%4\">Decline</a></p>")
            .arg(clientId.toHtmlEscaped(), describeScope(scope),
                 allowUrl.toString(QUrl::FullyEncoded).toHtmlEscaped(),
                 declineUrl.toString(QUrl::FullyEncoded).toHtmlEscaped());
    return page(QStringLiteral("Allow access? — Tavrin demo world"), body);
}

// Both title and detail are escaped here, so callers may pass text taken straight from a request.
QByteArray DemoPages::problem(const QString& title, const QString& detail) {
    return page(
        title,
        QStringLiteral("<h1>%1</h1><p>%2</p>").arg(title.toHtmlEscaped(), detail.toHtmlEscaped()));
}

QByteArray DemoPages::landing(const QString& webBase) {
    return page(QStringLiteral("Tavrin demo world"),
                QStringLiteral("<h1>Tavrin demo world</h1><p>A generated world for the Tavrin "
                               "program, served on this computer at <code>%1</code>. Start "
                               "Tavrin with <code>make run</code> and sign in.</p>")
                    .arg(webBase.toHtmlEscaped()));
}

// Title, author and self text are escaped. Each picture is shown at its own size through the same
// address form the JSON uses, always as JPEG.
QByteArray DemoPages::post(const DemoPost& post, const DemoJson& json) {
    QString body = QStringLiteral("<h1>%1</h1><p>by %2</p>")
                       .arg(QString::fromStdString(post.title).toHtmlEscaped(),
                            QString::fromStdString(post.author).toHtmlEscaped());
    if (!post.selftext.empty())
        body += QStringLiteral("<pre>%1</pre>")
                    .arg(QString::fromStdString(post.selftext).toHtmlEscaped());
    for (const auto& picture : post.pictures) {
        body += QStringLiteral("<p><img src=\"%1\" style=\"max-width:100%\" alt=\"\"></p>")
                    .arg(json.pictureUrl(picture, picture.width, picture.height, "jpg"));
    }
    return page(QString::fromStdString(post.title), body);
}

}  // namespace Tavrin::Demo
