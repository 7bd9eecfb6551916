#pragma once

#include <QFont>
#include <QSizeF>
#include <QString>
#include <QTextLayout>

#include <memory>
#include <vector>

#include "Tavrin/presentation/ColorScheme.h"
#include "Tavrin/presentation/NamedColors.h"
#include "Tavrin/presentation/NamedImages.h"
#include "Tavrin/presentation/StyledText.h"

class QPainter;

namespace Tavrin {

// Styled text laid out once for a width and a colour scheme, ready to draw many times: one
// QTextLayout per paragraph, inline icons kept as a placeholder character and drawn over it.
// The one place where a row's StyledText becomes Qt text.
class StyledTextLayout {
public:
    // A width of zero or less keeps each paragraph on one line.
    StyledTextLayout(const StyledText& text, qreal width, ColorScheme scheme,
                     const NamedColors& colors, const NamedImages& images);
    StyledTextLayout(const StyledTextLayout&) = delete;
    StyledTextLayout& operator=(const StyledTextLayout&) = delete;

    // The bounding size of the laid-out lines.
    QSizeF size() const { return size_; }
    void draw(QPainter& painter, const QPointF& topLeft) const;

    static QFont font(const TextStyle& style);

private:
    struct Icon {
        QImage image;
        QRectF rect;  // relative to the text's top left
    };

    void layParagraph(const StyledParagraph& paragraph, qreal width, ColorScheme scheme,
                      const NamedColors& colors, const NamedImages& images);

    std::vector<std::unique_ptr<QTextLayout>> layouts_;
    std::vector<QPointF> origins_;
    std::vector<Icon> icons_;
    QSizeF size_;
};

}  // namespace Tavrin
