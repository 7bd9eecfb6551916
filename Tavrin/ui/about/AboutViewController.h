/*
 * Declares the About view, a BaseView that builds its labels once in its constructor and keeps
 * pointers to them. The window sizes itself from contentWidth. The accessors hand out the labels
 * without ownership, since each label has the view as its Qt parent.
 */
#pragma once

#include "Tavrin/ui/support/BaseView.h"
#include "Tavrin/ui/support/BundleServiceType.h"
#include "Tavrin/ui/support/Dependencies.h"

class QLabel;

namespace Tavrin {

// The About window's content: icon, name, version and build, and the credits.
class AboutViewController : public BaseView {
    Q_OBJECT

public:
    using Dependencies = Tavrin::Dependencies<HasBundleService>;
    static constexpr int contentWidth = 250;

    explicit AboutViewController(Dependencies dependencies, QWidget* parent = nullptr);

    QLabel* appIconImageView() const { return appIconImageView_; }
    QLabel* appNameLabel() const { return appNameLabel_; }
    QLabel* appVersionLabel() const { return appVersionLabel_; }
    QLabel* copyrightLabel() const { return copyrightLabel_; }
    QLabel* appIconCopyrightLabel() const { return appIconCopyrightLabel_; }

private:
    Dependencies dependencies_;
    QLabel* appIconImageView_;
    QLabel* appNameLabel_;
    QLabel* appVersionLabel_;
    QLabel* copyrightLabel_;
    QLabel* appIconCopyrightLabel_;
};

}  // namespace Tavrin
