/*
 * Builds the appearance preference pane: three ticked sliders and a checkbox in a labelled grid.
 * Each control starts from the appearance service's current value and writes every change straight
 * back to it. The list preview size travels as a slider position from 0 to 2, and the text size
 * adjustments as whole steps from -2 to 8.
 */
#include "Tavrin/ui/preferences/AppearancePreferenceViewController.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QSlider>
#include <cmath>

#include "Tavrin/ui/support/TintedIcon.h"

namespace Tavrin {

namespace {

// A slider that stops at each whole number, with a tick at each.
QSlider* tickedSlider(int minimum, int maximum, int value, QWidget* parent) {
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(minimum, maximum);
    slider->setSingleStep(1);
    // A page step of 1 makes clicks on the groove and the page keys move one tick, just like the
    // arrow keys.
    slider->setPageStep(1);
    slider->setTickInterval(1);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setMinimumWidth(200);
    // A stored value outside the range lands on the nearest end. For example, an adjustment of 9.6
    // rounds to 10 and shows as 8.
    slider->setValue(std::clamp(value, minimum, maximum));
    return slider;
}

int sliderPosition(PostListAppearance::ImageSize size) {
    switch (size) {
        case PostListAppearance::ImageSize::small:
            return 0;
        case PostListAppearance::ImageSize::medium:
            return 1;
        case PostListAppearance::ImageSize::large:
            return 2;
    }
    // Reached only for a value outside the three sizes, and it shows the middle position.
    return 1;
}

}  // namespace

AppearancePreferenceViewController::AppearancePreferenceViewController(Dependencies dependencies,
                                                                       QWidget* parent)
    : QWidget(parent), dependencies_(std::move(dependencies)) {
    setObjectName(preferencePaneIdentifier);
    auto appearance = dependencies_.get<HasAppearanceService>().appearanceService();
    PostListAppearance& postList = appearance->postList();
    PostDetailAppearance& postDetail = appearance->postDetail();

    postListPreviewSizeSlider_ =
        tickedSlider(0, 2, sliderPosition(postList.previewImageSize.value()), this);
    postListTextSizeSlider_ =
        tickedSlider(-2, 8, int(std::lround(postList.textSizeAdjustment.value())), this);
    postDetailTextSizeSlider_ =
        tickedSlider(-2, 8, int(std::lround(postDetail.textSizeAdjustment.value())), this);
    postListDisplayVotingButton_ = new QCheckBox(tr("Display voting buttons in post list"), this);
    // Every control gets its stored value before any connect below, so setting it here writes
    // nothing back.
    postListDisplayVotingButton_->setChecked(postList.displayVotingButtons.value());

    gridView_ = new QGridLayout(this);
    gridView_->setContentsMargins(40, 40, 40, 40);
    gridView_->setHorizontalSpacing(12);
    gridView_->setVerticalSpacing(12);
    const std::pair<QString, QWidget*> rows[] = {
        {tr("Post list preview size:"), postListPreviewSizeSlider_},
        {tr("Post list text size:"), postListTextSizeSlider_},
        {QString(), postListDisplayVotingButton_},
        {tr("Post detail text size:"), postDetailTextSizeSlider_},
    };
    int row = 0;
    for (const auto& [label, control] : rows) {
        // The checkbox row gets an empty label, so every control stays in column 1 with its label
        // right-aligned beside it.
        gridView_->addWidget(new QLabel(label, this), row, 0, Qt::AlignRight | Qt::AlignVCenter);
        gridView_->addWidget(control, row, 1);
        ++row;
    }

    // The service is shared by every window and outlives this pane.
    connect(postListPreviewSizeSlider_, &QSlider::valueChanged, this, [appearance](int value) {
        appearance->postList().previewImageSize.set(
            PostListAppearance::imageSizeAtSliderPosition(value));
    });
    // Each lambda holds its own copy of the service handle, and passing this as the context drops
    // the connection when the pane is destroyed.
    connect(postListTextSizeSlider_, &QSlider::valueChanged, this,
            [appearance](int value) { appearance->postList().textSizeAdjustment.set(value); });
    connect(postDetailTextSizeSlider_, &QSlider::valueChanged, this,
            [appearance](int value) { appearance->postDetail().textSizeAdjustment.set(value); });
    connect(postListDisplayVotingButton_, &QCheckBox::toggled, this, [appearance](bool checked) {
        appearance->postList().displayVotingButtons.set(checked);
    });
}

QIcon AppearancePreferenceViewController::toolbarItemIcon() {
    return tintedIcon(NamedImages::fromResources(), QStringLiteral("preferences-appearance"));
}

}  // namespace Tavrin
