/*
 * Holds the current onboarding page in a one-cell grid and swaps it either at once or by fading
 * the new page in on top of the old one. contentViewController_ points at the new page from the
 * start of a fade, and the old page is removed only when the fade finishes.
 */
#include "Tavrin/ui/onboarding/OnboardingViewController.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QPropertyAnimation>

namespace Tavrin {

OnboardingViewController::OnboardingViewController(QWidget* parent)
    : QWidget(parent), layout_(new QGridLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
}

void OnboardingViewController::setContentViewController(QWidget* page, bool animated) {
    // Held as a QPointer because the old page may be destroyed before the fade ends; the lambda
    // checks it before removing.
    QPointer<QWidget> old = contentViewController_;
    // With no old page there is nothing to fade over, so the first page appears at once even when
    // animated.
    if (animated && old) {
        contentViewController_ = page;
        embed(page);
        auto* effect = new QGraphicsOpacityEffect(page);
        effect->setOpacity(0);
        page->setGraphicsEffect(effect);
        // Parented to the controller and deleted when it stops, so nothing else has to free the
        // animation.
        auto* fade = new QPropertyAnimation(effect, "opacity", this);
        fade->setDuration(crossFadeMilliseconds);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        connect(fade, &QPropertyAnimation::finished, this, [this, old, page = QPointer(page)] {
            if (old) remove(old);
            // Drawn directly again once opaque.
            if (page) page->setGraphicsEffect(nullptr);
        });
        fade->start(QAbstractAnimation::DeleteWhenStopped);
        return;
    }
    if (old) remove(old);
    contentViewController_ = page;
    embed(page);
}

void OnboardingViewController::embed(QWidget* page) {
    page->setParent(this);
    layout_->addWidget(page, 0, 0);
    page->show();
    // Both pages share cell (0, 0); raise keeps the new page on top during a fade.
    page->raise();
}

void OnboardingViewController::remove(QWidget* page) {
    layout_->removeWidget(page);
    page->hide();
    page->deleteLater();
}

}  // namespace Tavrin
