#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QImage>

#include <variant>

#include "Tavrin/presentation/ColorRole.h"
#include "Tavrin/presentation/NamedColors.h"
#include "Tavrin/presentation/NamedImages.h"

namespace Tavrin {

// An up or down vote arrow. An active vote shows the arrow as a silhouette in the highlight
// colour and shows the plain arrow while pressed (the press takes the vote back); an inactive
// one the reverse.
class VoteButton : public QAbstractButton {
    Q_OBJECT

public:
    enum class Direction { up, down };
    // A fixed colour, or a role whose light or dark value follows the palette.
    using Highlight = std::variant<ColorRole, QColor>;

    explicit VoteButton(Direction direction, QWidget* parent = nullptr);

    Direction direction() const { return direction_; }
    void setDirection(Direction direction);
    bool isActive() const { return isActive_; }
    void setActive(bool active);
    const Highlight& highlight() const { return highlight_; }
    void setHighlightColor(Highlight highlight);
    QColor highlightColor() const;

    // Whether the picture now is the silhouette rather than the plain arrow.
    bool showsHighlighted() const { return showsHighlighted(isActive_, isDown()); }
    static bool showsHighlighted(bool active, bool pressed) { return active != pressed; }
    // The named picture of a direction.
    static QString imageName(Direction direction);
    // The arrow's shape in one colour, fitted into `size` points. The plain arrow is drawn in the
    // secondary label colour so that it reads on a light and a dark background alike.
    static QImage image(const NamedImages& images, Direction direction, const QColor& color,
                        QSizeF size, qreal devicePixelRatio);
    // The colour the arrow takes now: the highlight or the plain colour.
    QColor currentColor() const;
    // The picture drawn now.
    QImage currentImage() const;

    QSize sizeHint() const override { return {20, 20}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    NamedImages images_ = NamedImages::fromResources();
    NamedColors colors_ = NamedColors::fromResources();
    Direction direction_;
    bool isActive_ = false;
    Highlight highlight_ = ColorRole::systemBrown;
};

}  // namespace Tavrin
