/*
 * Declares the welcome page. Its constructor builds the child widgets, which the page owns through
 * Qt parenting. The owner sets getStartedClicked to move on to the next page. The accessors expose
 * each child widget.
 */
#pragma once

#include <functional>

#include "Tavrin/ui/support/BaseView.h"

class QLabel;
class QPushButton;

namespace Tavrin {

class TintedImageView;

// The first page: a greeting, the picture and "Get Started".
class WelcomeViewController : public BaseView {
    Q_OBJECT

public:
    // With a null parent the page is a top-level widget until it is placed in a window or layout.
    explicit WelcomeViewController(QWidget* parent = nullptr);

    // Called when the user clicks "Get Started".
    std::function<void()> getStartedClicked;
    // Runs getStartedClicked if it is set. The Get Started button calls it, and other code may
    // call it directly.
    void navigateToNextPage();

    QWidget* stackView() const { return stackView_; }
    QWidget* topSpacerView() const { return topSpacerView_; }
    QWidget* bottomSpacerView() const { return bottomSpacerView_; }
    QLabel* welcomeLabel() const { return welcomeLabel_; }
    QLabel* subtitleLabel() const { return subtitleLabel_; }
    TintedImageView* imageView() const { return imageView_; }
    BaseView* buttonBarContainerView() const { return buttonBarContainerView_; }
    QPushButton* getStartedButton() const { return getStartedButton_; }

protected:
    // Reapplies the subtitle's secondary text colour after a palette change.
    void changeEvent(QEvent* event) override;

private:
    QWidget* stackView_;
    QWidget* topSpacerView_;
    QWidget* bottomSpacerView_;
    QLabel* welcomeLabel_;
    QLabel* subtitleLabel_;
    TintedImageView* imageView_;
    BaseView* buttonBarContainerView_;
    QPushButton* getStartedButton_;
};

}  // namespace Tavrin
