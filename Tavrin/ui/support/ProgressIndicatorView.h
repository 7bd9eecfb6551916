#pragma once

#include <QTimer>
#include <QWidget>

namespace Tavrin {

// A spinning, indeterminate progress indicator. Hidden when created, and it draws nothing while
// stopped.
class ProgressIndicatorView : public QWidget {
    Q_OBJECT

public:
    static constexpr int squareSide = 20;

    explicit ProgressIndicatorView(QWidget* parent = nullptr);

    // Fixes both sides at 20 points.
    void applySquareSize();
    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return timer_.isActive(); }

    QSize sizeHint() const override { return {squareSide, squareSide}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer timer_;
    int step_ = 0;
};

}  // namespace Tavrin
