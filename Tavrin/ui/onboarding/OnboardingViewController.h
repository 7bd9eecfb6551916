#pragma once

#include <QPointer>
#include <QWidget>

class QGridLayout;

namespace Tavrin {

// The onboarding window's content: shows one page at a time, filling it.
class OnboardingViewController : public QWidget {
    Q_OBJECT

public:
    static constexpr int crossFadeMilliseconds = 250;

    explicit OnboardingViewController(QWidget* parent = nullptr);

    QWidget* contentViewController() const { return contentViewController_; }
    // Replaces the page shown. Animated, the new page fades in over the old one, which is
    // removed (and destroyed) when the fade ends; otherwise the old page goes at once.
    void setContentViewController(QWidget* page, bool animated);

private:
    void embed(QWidget* page);
    void remove(QWidget* page);

    QGridLayout* layout_;
    QPointer<QWidget> contentViewController_;
};

}  // namespace Tavrin
