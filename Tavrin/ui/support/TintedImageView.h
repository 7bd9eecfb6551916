#pragma once

#include <QImage>
#include <QWidget>

#include "Tavrin/presentation/ColorRole.h"
#include "Tavrin/presentation/NamedColors.h"
#include "Tavrin/presentation/NamedImages.h"

namespace Tavrin {

// A named picture drawn as a one-colour silhouette, scaled proportionally up or down to fit the
// view and centred in it. The tint follows the palette (light or dark).
class TintedImageView : public QWidget {
    Q_OBJECT

public:
    TintedImageView(NamedImages images, QString name, ColorRole tint, QWidget* parent = nullptr);

    const QString& imageName() const { return name_; }
    ColorRole tint() const { return tint_; }
    // The picture's natural size.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {16, 16}; }
    // Where the picture lies within the view.
    QRect imageRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    NamedImages images_;
    NamedColors colors_ = NamedColors::fromResources();
    QString name_;
    ColorRole tint_;
};

}  // namespace Tavrin
