#pragma once

#include <QImage>
#include <QWidget>

namespace Tavrin {

// A picture drawn at a magnification: the view is as large as the magnified picture, so the
// scroll area around it scrolls and centres it.
class ZoomableImageView : public QWidget {
    Q_OBJECT

public:
    explicit ZoomableImageView(QWidget* parent = nullptr);

    void setImage(QImage image);
    const QImage& image() const { return image_; }
    // The picture's size in points, before magnification.
    QSizeF imageSize() const;

    void setMagnification(double magnification);
    double magnification() const { return magnification_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void resizeToImage();

    QImage image_;
    double magnification_ = 1;
};

}  // namespace Tavrin
