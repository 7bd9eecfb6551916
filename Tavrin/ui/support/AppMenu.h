#pragma once

class QMainWindow;

namespace Tavrin {

class ApplicationCommands;

// The menu bar of a window: File (New Window, Close Window, Quit) and Help (About, Check for
// Updates…). The actions belong to the window; the program-wide ones go to `commands`.
void installAppMenu(QMainWindow& window, ApplicationCommands& commands);

}  // namespace Tavrin
