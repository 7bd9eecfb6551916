#pragma once

#include <QMessageBox>
#include <QPointer>

namespace Tavrin {

// "Check for Updates…": on Linux the system's package manager brings new versions, so the
// check tells the user so instead of looking for one.
class Updater {
public:
    Updater() = default;
    ~Updater();
    Updater(const Updater&) = delete;
    Updater& operator=(const Updater&) = delete;

    static constexpr const char* message =
        "Tavrin is updated together with the rest of your system: new versions come through "
        "your system's package manager.";

    // Shows the notice without waiting for it; a second request brings the open one forward.
    void checkForUpdates(QWidget* parent);
    QMessageBox* notice() const { return notice_; }

private:
    QPointer<QMessageBox> notice_;
};

}  // namespace Tavrin
