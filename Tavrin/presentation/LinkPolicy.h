#pragma once

#include <QString>
#include <QUrl>

#include "Basalt/Result.h"

namespace Tavrin {

// Why a link was not opened, in words for the person who clicked it.
struct LinkRefusal {
    QString message;
    friend bool operator==(const LinkRefusal&, const LinkRefusal&) = default;
};

// What a click on a link does, wherever the link is shown: a post's or a comment's text, a link
// card, a video's fallback. Links come from whoever wrote the post, so only web pages open, in
// the browser; nothing is loaded into the program and no other handler of the desktop is
// started.
class LinkPolicy {
public:
    // The web site's address, against which the site's own paths ("/r/x") resolve.
    explicit LinkPolicy(QUrl webBase);

    // http and https addresses with a host open as they are; paths of the site ("/r/x",
    // "/u/y", "r/x", "u/y", "//host/x") open on the web site; anything else is refused.
    Basalt::Result<QUrl, LinkRefusal> decide(const QUrl& link) const;
    Basalt::Result<QUrl, LinkRefusal> decide(const QString& link) const;
    // What the pointer resting on the link shows: the address it really opens, or why it
    // opens nothing.
    QString describe(const QUrl& link) const;

    const QUrl& webBase() const { return webBase_; }

private:
    QUrl webBase_;
};

}  // namespace Tavrin
