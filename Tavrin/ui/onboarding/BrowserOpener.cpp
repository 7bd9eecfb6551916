/*
 * Wraps QDesktopServices::openUrl, whose result reports whether the address could be handed off.
 */
#include "Tavrin/ui/onboarding/BrowserOpener.h"

#include <QDesktopServices>

namespace Tavrin {

BrowserOpener systemBrowserOpener() {
    return [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

}  // namespace Tavrin
