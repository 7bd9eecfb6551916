#include "Tavrin/ui/preferences/GeneralPreferenceViewController.h"

#include <QGridLayout>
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
    connect(signOutButton_, &QPushButton::clicked, this, [this] {
        if (signOut_) signOut_();
    });
}

QIcon GeneralPreferenceViewController::toolbarItemIcon() {
    return tintedIcon(NamedImages::fromResources(), QStringLiteral("preferences-general"));
}

}  // namespace Tavrin
