/*
 * A widget that, on each paint, fits its named picture into its own size keeping the aspect ratio,
 * centres it through `imageRect`, and draws it as a silhouette in the tint colour for the scheme
 * the palette implies.
 */
#include "Tavrin/ui/support/TintedImageView.h"

#include <QPainter>

namespace Tavrin {

TintedImageView::TintedImageView(NamedImages images, QString name, ColorRole tint, QWidget* parent)
    : QWidget(parent), images_(std::move(images)), name_(std::move(name)), tint_(tint) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QSize TintedImageView::sizeHint() const {
    return images_.naturalSize(name_).toSize();
}

QRect TintedImageView::imageRect() const {
    QSizeF size = images_.naturalSize(name_);
    size.scale(QSizeF(this->size()), Qt::KeepAspectRatio);
    const QSize fitted = size.toSize();
    return QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

void TintedImageView::paintEvent(QPaintEvent*) {
    const QRect target = imageRect();
    // A zero-sized widget or picture draws nothing.
    if (target.isEmpty()) return;
    const ColorScheme scheme = colorSchemeOf(palette());
    const QColor color = colors_.color(tint_, scheme);
    // The picture is requested at the device ratio so it stays sharp on dense screens.
    const QImage picture = images_.image(name_, QSizeF(target.size()), scheme, devicePixelRatioF());
    QPainter painter(this);
    painter.drawImage(target, tintedSilhouette(picture, color));
}

}  // namespace Tavrin
