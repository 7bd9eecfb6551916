#pragma once

#include <QUrl>
#include <functional>

namespace Tavrin {

// Opens an address in the user's web browser; false when no browser could be started.
using BrowserOpener = std::function<bool(const QUrl&)>;

// The desktop's default browser.
BrowserOpener systemBrowserOpener();

}  // namespace Tavrin
