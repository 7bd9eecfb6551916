#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <string>
#include <utility>

#include "Tavrin/ui/support/WindowRegistry.h"

class QCloseEvent;
class QWidget;

namespace Tavrin {

// The base of every window's controller. It owns its window, stays registered while the window
// is open (the registry's reference keeps it alive), and goes when the window closes. A window
// with a frame name gets its position and size back the next time one of its kind opens.
class WindowController : public QObject {
    Q_OBJECT

public:
    // Constructs a controller and registers it: the way every window controller is made.
    template <typename T, typename... Args>
    static std::shared_ptr<T> make(WindowRegistry& registry, Args&&... args) {
        auto controller = std::make_shared<T>(registry, std::forward<Args>(args)...);
        registry.insertWindowController(controller);
        return controller;
    }

    ~WindowController() override;
    WindowController(const WindowController&) = delete;
    WindowController& operator=(const WindowController&) = delete;

    QWidget* window() const { return window_.get(); }
    const std::string& className() const { return className_; }

    // Shows the window in front, with the keyboard.
    void showWindow();
    // Closes the window as a program would (a close the user started may be refused).
    void close();

    // "0x7f..": how the debug lines tell controllers apart.
    std::string objectIdentity() const;

protected:
    WindowController(std::string className, WindowRegistry& registry);
    // Takes the window built by the subclass; restores its saved frame when it has a name.
    void setWindow(std::unique_ptr<QWidget> window, QString frameAutosaveName = {});
    // Whether a close request may close the window; every request may by default.
    virtual bool acceptsClose(const QCloseEvent& event) const;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void windowWillClose();
    // Close Window and Quit on the keyboard of a window without the program's menus.
    void addMissingWindowCommands();
    void saveFrame() const;

    std::string className_;
    WindowRegistry& registry_;
    std::unique_ptr<QWidget> window_;
    QString frameAutosaveName_;
    bool closed_ = false;
};

}  // namespace Tavrin
