#pragma once

#include <QImage>
#include <QWidget>

#include <optional>

class QPainter;

namespace Tavrin {

// A picture scaled to cover the whole view, keeping its proportions, with the overflow cut off
// (centred); optionally with rounded corners that clip it.
class AspectFillImageView : public QWidget {
    Q_OBJECT

public:
    explicit AspectFillImageView(QWidget* parent = nullptr);

    void setImage(const QImage& image);
    const QImage& image() const { return image_; }
    void setCornerRadius(std::optional<qreal> radius);
    std::optional<qreal> cornerRadius() const { return cornerRadius_; }

    // The drawing itself, shared with delegates that paint the same picture without a widget.
    static void paint(QPainter& painter, const QRectF& target, const QImage& image,
                      std::optional<qreal> cornerRadius);
    // The part of the image that covers `target`'s proportions.
    static QRectF sourceRect(const QSizeF& imageSize, const QSizeF& target);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
    std::optional<qreal> cornerRadius_;
};

}  // namespace Tavrin
