#pragma once

#include <QWidget>

#include "Tavrin/presentation/AppearanceServiceType.h"
#include "Tavrin/ui/support/Dependencies.h"

class QCheckBox;
class QGridLayout;
class QSlider;

namespace Tavrin {

// The Appearance pane: the post list's preview size, text size and vote buttons, and the post
// detail's text size. Every move of a control is written at once, so every open window follows
// while the user drags. The controls start where the settings are.
class AppearancePreferenceViewController : public QWidget {
    Q_OBJECT

public:
    using Dependencies = Tavrin::Dependencies<HasAppearanceService>;
    static inline const QString preferencePaneIdentifier = QStringLiteral("appearance");

    explicit AppearancePreferenceViewController(Dependencies dependencies,
                                                QWidget* parent = nullptr);

    QString preferencePaneTitle() const { return tr("Appearance"); }
    static QIcon toolbarItemIcon();

    QSlider* postListPreviewSizeSlider() const { return postListPreviewSizeSlider_; }
    QSlider* postListTextSizeSlider() const { return postListTextSizeSlider_; }
    QSlider* postDetailTextSizeSlider() const { return postDetailTextSizeSlider_; }
    QCheckBox* postListDisplayVotingButton() const { return postListDisplayVotingButton_; }
    QGridLayout* gridView() const { return gridView_; }

private:
    Dependencies dependencies_;
    QSlider* postListPreviewSizeSlider_;
    QSlider* postListTextSizeSlider_;
    QSlider* postDetailTextSizeSlider_;
    QCheckBox* postListDisplayVotingButton_;
    QGridLayout* gridView_;
};

}  // namespace Tavrin
