#pragma once

#include <QPoint>
#include <QUrl>

#include "Tavrin/presentation/LinkPolicy.h"
#include "Tavrin/ui/onboarding/BrowserOpener.h"

class QWidget;

namespace Tavrin {

// Where every click on a link in the program's views ends: the policy decides, the browser opens
// what it lets through, and a refusal is said in a tool tip by the pointer (or by the widget, for
// a link activated from the keyboard).
class LinkOpener {
public:
    explicit LinkOpener(LinkPolicy policy, BrowserOpener browser = systemBrowserOpener());

    // Opens the link, or tells the user why not; the decision either way.
    Basalt::Result<QUrl, LinkRefusal> open(const QUrl& link, QWidget* from) const;
    Basalt::Result<QUrl, LinkRefusal> open(const QString& link, QWidget* from) const {
        return open(QUrl(link), from);
    }
    // Shows where the link goes, at a point on the screen, for the pointer resting on it.
    void showTarget(const QUrl& link, QPoint globalPosition, QWidget* over) const;

    const LinkPolicy& policy() const { return policy_; }

private:
    static void say(const QString& text, QWidget* by);

    LinkPolicy policy_;
    BrowserOpener browser_;
};

}  // namespace Tavrin
