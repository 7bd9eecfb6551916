#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

#include "Tavrin/presentation/NamedImages.h"

namespace Tavrin {

// What a video shows before it is first played: its poster picture, fitted, when there is one,
// under a large play sign. A click starts the video.
class VideoPosterView : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal playSignSide = 72;

    explicit VideoPosterView(QWidget* parent = nullptr);

    // A null image leaves the play sign alone on the background.
    void setPoster(QImage poster);
    const QImage& poster() const { return poster_; }

    // The play sign's rectangle in the view.
    QRectF playSignRect() const;

    std::function<void()> clicked;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    NamedImages images_ = NamedImages::fromResources();
    QImage poster_;
    bool pressed_ = false;
};

}  // namespace Tavrin
