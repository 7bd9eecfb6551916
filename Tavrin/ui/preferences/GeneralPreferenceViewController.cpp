#include "Tavrin/ui/preferences/GeneralPreferenceViewController.h"

#include <QApplication>
#include <QGridLayout>
#include <QPushButton>
#include <QStyle>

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
    connect(signOutButton_, &QPushButton::clicked, this, [this] {
        if (signOut_) signOut_();
    });
}

QIcon GeneralPreferenceViewController::toolbarItemIcon() {
    return QIcon::fromTheme(QStringLiteral("preferences-system"),
                            QApplication::style()->standardIcon(QStyle::SP_ComputerIcon));
}

}  // namespace Tavrin
