#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace Tavrin::Demo {

struct DemoPost;
class DemoJson;

// The demo's few HTML pages: the authorisation page, a landing page and plain views of a post
// for a browser that follows one of its links.
class DemoPages {
public:
    // Allow and Decline are plain links (ids "allow" and "decline") to the decision address, so
    // that a script can follow them as easily as a person.
    static QByteArray authorize(const QString& clientId, const QString& scope, const QUrl& allowUrl,
                                const QUrl& declineUrl);
    static QByteArray problem(const QString& title, const QString& detail);
    static QByteArray landing(const QString& webBase);
    static QByteArray post(const DemoPost& post, const DemoJson& json);
};

}  // namespace Tavrin::Demo
