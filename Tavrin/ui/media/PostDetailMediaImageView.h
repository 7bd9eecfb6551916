#pragma once

#include <QImage>
#include <functional>

#include "Tavrin/ui/support/BaseView.h"

class QGestureEvent;

namespace Tavrin {

// The header's single picture: as wide as the view, as tall as its proportions make it, on the
// media background. A click and a pinch are reported to whoever shows the preview window.
class PostDetailMediaImageView : public BaseView {
    Q_OBJECT

public:
    static constexpr const char* backgroundColorName = "post-detail-image-background";

    explicit PostDetailMediaImageView(QWidget* parent = nullptr);

    // A null image clears the view.
    void setImage(QImage image);
    const QImage& image() const { return image_; }

    // Where the picture is drawn: within the view, and on the screen (what the preview window
    // grows from).
    QRect imageRect() const;
    QRect imageRectOnScreen() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    std::function<void()> clicked;
    // The pinch's state and how far it has opened: 0 at its start, 1 at double the size.
    std::function<void(Qt::GestureState, double magnification)> magnified;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool gestureEvent(QGestureEvent* event);

    QImage image_;
    bool pressed_ = false;
};

}  // namespace Tavrin
