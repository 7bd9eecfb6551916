#pragma once

#include <QFont>
#include <QHash>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <QTextCharFormat>
#include <QTextLayout>

#include <memory>
#include <vector>

#include "Tavrin/presentation/ColorScheme.h"
#include "Tavrin/presentation/NamedColors.h"
#include "Tavrin/presentation/NamedImages.h"
#include "Tavrin/presentation/StyledText.h"

class QPainter;

namespace Tavrin {

// Inline icons drawn once per name, size and colour, for every layout that shows them.
class StyledIconCache {
public:
    QImage icon(const NamedImages& images, const QString& name, const QSizeF& size,
                const QColor& color, ColorScheme scheme, qreal devicePixelRatio);
    void clear() { icons_.clear(); }

private:
    QHash<QString, QImage> icons_;
};

// Styled text laid out once for a width and a colour scheme, ready to draw many times: one
// QTextLayout per paragraph, inline icons kept as a placeholder character and drawn over it.
// The one place where a row's StyledText becomes Qt text.
class StyledTextLayout {
public:
    // A width of zero or less keeps each paragraph on one line.
    StyledTextLayout(const StyledText& text, qreal width, ColorScheme scheme,
                     const NamedColors& colors, const NamedImages& images,
                     StyledIconCache* icons = nullptr);
    StyledTextLayout(const StyledTextLayout&) = delete;
    StyledTextLayout& operator=(const StyledTextLayout&) = delete;

    // The bounding size of the laid-out lines.
    QSizeF size() const { return size_; }
    void draw(QPainter& painter, const QPointF& topLeft) const;

    // How a run of this style is drawn, wherever styled text becomes Qt text.
    static QFont font(const TextStyle& style);
    static QTextCharFormat charFormat(const TextStyle& style, ColorScheme scheme,
                                      const NamedColors& colors);
    // The height one unwrapped line of each paragraph takes, without laying the text out.
    static qreal lineHeight(const StyledText& text);

private:
    struct Icon {
        QImage image;
        QRectF rect;  // relative to the text's top left
    };

    void layParagraph(const StyledParagraph& paragraph, qreal width, ColorScheme scheme,
                      const NamedColors& colors, const NamedImages& images, StyledIconCache* icons);

    std::vector<std::unique_ptr<QTextLayout>> layouts_;
    std::vector<QPointF> origins_;
    std::vector<Icon> icons_;
    QSizeF size_;
};

}  // namespace Tavrin
