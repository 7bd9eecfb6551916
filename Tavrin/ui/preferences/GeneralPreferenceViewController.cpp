/*
 * Builds the General pane, a fixed 400×300 widget with one centred Logout button, and asks a
 * question before calling the sign-out callback it was given. A click opens one window-modal
 * message box that deletes itself when closed, and the pointer to it then reads null, so a later
 * click can ask again. Only the Sign Out button runs the callback, and Cancel is the default.
 */
#include "Tavrin/ui/preferences/GeneralPreferenceViewController.h"

#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>

#include "Tavrin/ui/support/TintedIcon.h"

namespace Tavrin {

GeneralPreferenceViewController::GeneralPreferenceViewController(std::function<void()> signOut,
                                                                 QWidget* parent)
    : QWidget(parent), signOut_(std::move(signOut)) {
    setObjectName(preferencePaneIdentifier);
    setFixedSize(400, 300);
    signOutButton_ = new QPushButton(tr("Logout"), this);
    signOutButton_->setObjectName(QStringLiteral("signOutButton"));
    auto* layout = new QGridLayout(this);
    layout->addWidget(signOutButton_, 0, 0, Qt::AlignCenter);
    connect(signOutButton_, &QPushButton::clicked, this, [this] { askToSignOut(); });
}

void GeneralPreferenceViewController::askToSignOut() {
    // A question that is already open is not asked twice. confirmation_ is a QPointer, so it
    // becomes null once the box closes and deletes itself.
    if (confirmation_) return;
    // Window-modal and not waited for: the GUI thread never blocks on a question.
    confirmation_ = new QMessageBox(QMessageBox::Question, tr("Sign out of Tavrin?"),
                                    tr("Sign out of Tavrin?"), QMessageBox::Cancel, this);
    confirmation_->setInformativeText(
        tr("Every window closes and what Tavrin stored for this account is removed."));
    QPushButton* signOut = confirmation_->addButton(tr("Sign Out"), QMessageBox::DestructiveRole);
    confirmation_->setDefaultButton(QMessageBox::Cancel);
    confirmation_->setAttribute(Qt::WA_DeleteOnClose);
    confirmation_->setWindowModality(Qt::WindowModal);
    connect(confirmation_, &QMessageBox::buttonClicked, this, [this, signOut](QAbstractButton* b) {
        // Cancel, or closing the box, runs nothing, and an empty callback is skipped.
        if (b == signOut && signOut_) signOut_();
    });
    confirmation_->open();
}

QIcon GeneralPreferenceViewController::toolbarItemIcon() {
    return tintedIcon(NamedImages::fromResources(), QStringLiteral("preferences-general"));
}

}  // namespace Tavrin
