#pragma once

#include <QCoreApplication>

#include <memory>

namespace Tavrin {

class WindowController;

// Keeps every open window's controller alive while its window is open. The shell's coordinator
// is the one registry of the program; windows reach it without knowing the shell.
class WindowRegistry {
public:
    virtual ~WindowRegistry() = default;
    virtual void insertWindowController(std::shared_ptr<WindowController> controller) = 0;
    // Drops the registry's reference: usually the last one, which destroys the controller.
    virtual void removeWindowController(const WindowController* controller) = 0;
    // Quit, as asked from any window's keyboard.
    virtual void quitApplication() { QCoreApplication::quit(); }
};

}  // namespace Tavrin
