/*
 * Shows a single non-modal update notice and reuses it while it is open.
 */
#include "Tavrin/shell/Updater.h"

#include <QMessageBox>

namespace Tavrin {

Updater::~Updater() {
    // A closed notice has deleted itself (WA_DeleteOnClose), leaving the QPointer null, so this
    // deletes only a notice that is still open.
    delete notice_.data();
}

void Updater::checkForUpdates(QWidget* parent) {
    if (!notice_) {
        notice_ = new QMessageBox(QMessageBox::Information, QMessageBox::tr("Check for Updates"),
                                  QMessageBox::tr(message), QMessageBox::Ok, parent);
        notice_->setAttribute(Qt::WA_DeleteOnClose);
    }
    notice_->show();
    notice_->raise();
    notice_->activateWindow();
}

}  // namespace Tavrin
