/*
 * Builds the welcome page: a column of greeting, subtitle and picture, centred between two
 * stretching spacers, above a fixed-height bar holding "Get Started". A click on the button goes
 * through navigateToNextPage to the getStartedClicked callback set by the owner. The subtitle's
 * secondary text colour is set by hand, so changeEvent reapplies it on each palette change.
 */
#include "Tavrin/ui/onboarding/WelcomeViewController.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Tavrin/ui/onboarding/OnboardingStyle.h"
#include "Tavrin/ui/support/TintedImageView.h"

namespace Tavrin {

using namespace OnboardingStyle;

WelcomeViewController::WelcomeViewController(QWidget* parent)
    : BaseView(BaseView::named(QStringLiteral("background-color")), parent) {
    stackView_ = new QWidget(this);
    topSpacerView_ = new QWidget(stackView_);
    welcomeLabel_ = makeLabel(tr("Welcome to Tavrin"), 30, QFont::Light, stackView_);
    subtitleLabel_ =
        makeLabel(tr("A native Reddit client for Linux"), 5, QFont::Normal, stackView_);
    imageView_ = new TintedImageView(NamedImages::fromResources(), QStringLiteral("person2"),
                                     ColorRole::systemBlue, stackView_);
    bottomSpacerView_ = new QWidget(stackView_);
    // The bar's parent is the page, not stackView_, so it stays below the stack instead of sharing
    // the spacers' room.
    buttonBarContainerView_ = new BaseView(BaseView::windowBackground(), this);
    getStartedButton_ = makeButton(tr("Get Started"), buttonBarContainerView_);
    applySecondaryTextColor(*subtitleLabel_);

    auto* stack = new QVBoxLayout(stackView_);
    stack->setContentsMargins(sideMargin, verticalMargin, sideMargin, verticalMargin);
    stack->setSpacing(stackSpacing);
    // The spacers take the room the others leave, in equal parts.
    stack->addWidget(topSpacerView_, 1);
    stack->addWidget(welcomeLabel_, 0, Qt::AlignHCenter);
    stack->addWidget(subtitleLabel_, 0, Qt::AlignHCenter);
    stack->addWidget(imageView_, 0, Qt::AlignHCenter);
    stack->addWidget(bottomSpacerView_, 1);

    // Fixed height: the root layout gives all spare vertical room to stackView_, whose stretch is
    // 1, and none to the bar.
    buttonBarContainerView_->setFixedHeight(buttonBarHeight);
    auto* bar = new QHBoxLayout(buttonBarContainerView_);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addWidget(getStartedButton_, 0, Qt::AlignCenter);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(stackView_, 1);
    root->addWidget(buttonBarContainerView_);

    connect(getStartedButton_, &QPushButton::clicked, this, [this] { navigateToNextPage(); });
}

void WelcomeViewController::navigateToNextPage() {
    // Does nothing while no callback is set.
    if (getStartedClicked) getStartedClicked();
}

void WelcomeViewController::changeEvent(QEvent* event) {
    BaseView::changeEvent(event);
    // Palette changes would otherwise leave the subtitle in the old secondary colour.
    if (event->type() == QEvent::PaletteChange) applySecondaryTextColor(*subtitleLabel_);
}

}  // namespace Tavrin
