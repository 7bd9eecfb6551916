/*
 * Routes a link through the policy, hands an allowed URL to the browser opener, and reports a
 * refusal or a browser failure in a tool tip. The policy's decision is returned unchanged either
 * way.
 */
#include "Tavrin/ui/support/LinkOpener.h"

#include <QCursor>
#include <QToolTip>
#include <QWidget>

namespace Tavrin {

LinkOpener::LinkOpener(LinkPolicy policy, BrowserOpener browser)
    : policy_(std::move(policy)), browser_(std::move(browser)) {}

Basalt::Result<QUrl, LinkRefusal> LinkOpener::open(const QUrl& link, QWidget* from) const {
    auto decision = policy_.decide(link);
    if (!decision) {
        say(decision.error().message, from);
        return decision;
    }
    // An empty opener counts as a failure to start a browser.
    if (!browser_ || !browser_(decision.value()))
        say(QStringLiteral("No web browser could be started for %1")
                .arg(policy_.describe(decision.value())),
            from);
    return decision;
}

void LinkOpener::showTarget(const QUrl& link, QPoint globalPosition, QWidget* over) const {
    QToolTip::showText(globalPosition, policy_.describe(link), over);
}

void LinkOpener::say(const QString& text, QWidget* by) {
    QPoint at = QCursor::pos();
    // When the pointer is outside the widget, as for a keyboard activation, the tip goes to the
    // widget's centre; without a widget it shows at the pointer.
    if (by && !by->rect().contains(by->mapFromGlobal(at)))
        at = by->mapToGlobal(by->rect().center());
    QToolTip::showText(at, text, by);
}

}  // namespace Tavrin
