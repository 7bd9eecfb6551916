/*
 * Turns StyledText into Qt text. Each paragraph's runs are joined into one string with format
 * ranges, laid out as one QTextLayout at the given width, and stacked below the previous
 * paragraph. Each inline icon takes up one placeholder character, and its box later receives a
 * tinted image. font and charFormat map a TextStyle onto the application font, StyledIconCache
 * keeps tinted icons keyed by everything that changes their pixels, and draw paints the layouts
 * and then the icons over them.
 */
#include "Tavrin/ui/postlist/StyledTextLayout.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QTextLine>

namespace Tavrin {
namespace {

// Stands in for an icon in the text: as wide as the font is tall, and never a break.
constexpr QChar iconPlaceholder = QChar(0x2003);
constexpr qreal unboundedWidth = 1e6;

QFont::Weight qtWeight(FontWeight weight) {
    switch (weight) {
        case FontWeight::regular:
            return QFont::Normal;
        case FontWeight::medium:
            return QFont::Medium;
        case FontWeight::semibold:
            return QFont::DemiBold;
        case FontWeight::bold:
            return QFont::Bold;
    }
    // Reached only for a value outside the four weights handled above.
    return QFont::Normal;
}

}  // namespace

QFont StyledTextLayout::font(const TextStyle& style) {
    QFont font = QGuiApplication::font();
    if (!style.fontFamily.isEmpty()) font.setFamilies({style.fontFamily});
    // A style without a size of its own keeps the application's.
    if (style.pointSize > 0) font.setPointSizeF(style.pointSize);
    font.setWeight(qtWeight(style.weight));
    font.setItalic(style.italic);
    font.setStrikeOut(style.strikethrough);
    return font;
}

QTextCharFormat StyledTextLayout::charFormat(const TextStyle& style, ColorScheme scheme,
                                             const NamedColors& colors) {
    QTextCharFormat format;
    // FontPropertiesAll makes every font property of the run override the layout's base font, not
    // only those that differ from a default.
    format.setFont(font(style), QTextCharFormat::FontPropertiesAll);
    format.setForeground(colors.color(style.color, scheme));
    if (style.background) format.setBackground(colors.color(*style.background, scheme));
    return format;
}

QImage StyledIconCache::icon(const NamedImages& images, const QString& name, const QSizeF& size,
                             const QColor& color, ColorScheme scheme, qreal devicePixelRatio) {
    // The colour enters the key as hex ARGB, so the same icon in two colours, schemes or pixel
    // ratios gets two entries. Entries stay until clear is called.
    const QString key = QStringLiteral("%1/%2x%3/%4/%5/%6")
                            .arg(name)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(color.rgba(), 0, 16)
                            .arg(int(scheme))
                            .arg(devicePixelRatio);
    auto found = icons_.constFind(key);
    if (found != icons_.constEnd()) return *found;
    const QImage drawn =
        tintedSilhouette(images.image(name, size, scheme, devicePixelRatio), color);
    icons_.insert(key, drawn);
    return drawn;
}

qreal StyledTextLayout::lineHeight(const StyledText& text) {
    qreal total = 0;
    for (const StyledParagraph& paragraph : text.paragraphs()) {
        // An empty paragraph still takes one line in the default style; otherwise the tallest run
        // wins. For example, runs 14 and 18 pixels tall give 18, and the paragraph heights are
        // then summed.
        qreal line = paragraph.runs.empty() ? QFontMetricsF(font(TextStyle())).height() : 0;
        for (const StyledRun& run : paragraph.runs)
            line = std::max(line, QFontMetricsF(font(run.style)).height());
        total += line;
    }
    return total;
}

StyledTextLayout::StyledTextLayout(const StyledText& text, qreal width, ColorScheme scheme,
                                   const NamedColors& colors, const NamedImages& images,
                                   StyledIconCache* icons) {
    for (const StyledParagraph& paragraph : text.paragraphs())
        layParagraph(paragraph, width, scheme, colors, images, icons);
}

void StyledTextLayout::layParagraph(const StyledParagraph& paragraph, qreal width,
                                    ColorScheme scheme, const NamedColors& colors,
                                    const NamedImages& images, StyledIconCache* icons) {
    QString plain;
    QList<QTextLayout::FormatRange> formats;
    struct PendingIcon {
        int position;
        const StyledRun* run;
    };
    std::vector<PendingIcon> pendingIcons;
    for (const StyledRun& run : paragraph.runs) {
        const int start = int(plain.size());
        if (run.isIcon()) {
            pendingIcons.push_back({start, &run});
            plain += iconPlaceholder;
        } else {
            plain += run.text;
        }
        // An empty text run adds no range, so no zero-length format reaches the layout.
        if (plain.size() > start)
            formats.append(
                {start, int(plain.size()) - start, charFormat(run.style, scheme, colors)});
    }
    // The first run's font is the base font, and the format ranges override it run by run.
    const TextStyle firstStyle = paragraph.runs.empty() ? TextStyle() : paragraph.runs[0].style;

    auto layout = std::make_unique<QTextLayout>(plain, font(firstStyle));
    layout->setFormats(formats);
    QTextOption option;
    // With a width set, a word longer than the line is broken anywhere rather than overflowing.
    option.setWrapMode(width > 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    qreal height = 0;
    qreal widest = 0;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        // A single line still needs a width to take its text; any that holds it will do.
        line.setLineWidth(width > 0 ? width : unboundedWidth);
        // Lines are stacked from the paragraph's own top, so height ends as the paragraph's total
        // height.
        line.setPosition(QPointF(0, height));
        height += line.height();
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout->endLayout();

    // This is read before size_ grows at the end, so it holds the height of all earlier
    // paragraphs, which is this paragraph's top within the whole text.
    const QPointF origin(0, size_.height());
    for (const PendingIcon& pending : pendingIcons) {
        const QTextLine line = layout->lineForTextPosition(pending.position);
        if (!line.isValid()) continue;
        const QFontMetricsF metrics(font(pending.run->style));
        // The icon box reaches from the top of the capitals to the bottom of the descenders.
        const qreal side = metrics.capHeight() + metrics.descent();
        const qreal x = line.cursorToX(pending.position);
        // The placeholder's own advance is the width the icon may take.
        const qreal advance = line.cursorToX(pending.position + 1) - x;
        QSizeF fitted = images.naturalSize(pending.run->iconName);
        // Fits the icon's natural shape into the box. For example, a natural 20×10 icon in a box
        // 12 wide and 14 tall becomes 12×6, centred 0 across and 4 down from the cap top.
        fitted.scale(QSizeF(advance, side), Qt::KeepAspectRatio);
        const qreal baseline = line.y() + line.ascent();
        const QRectF rect(
            origin.x() + x + (advance - fitted.width()) / 2,
            origin.y() + baseline - metrics.capHeight() + (side - fitted.height()) / 2,
            fitted.width(), fitted.height());
        // Without a GUI application, the icon is drawn at a ratio of 1.
        const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1;
        const QImage shape = images.image(pending.run->iconName, fitted, scheme, ratio);
        icons_.push_back(
            {tintedSilhouette(shape, colors.color(pending.run->style.color, scheme)), rect});
    }
    layouts_.push_back(std::move(layout));
    origins_.push_back(origin);
    // The width is the widest line of any paragraph, and the heights add up.
    size_ = QSizeF(std::max(size_.width(), widest), size_.height() + height);
}

void StyledTextLayout::draw(QPainter& painter, const QPointF& topLeft) const {
    for (std::size_t i = 0; i < layouts_.size(); ++i)
        layouts_[i]->draw(&painter, topLeft + origins_[i]);
    // Icons are drawn after the text, so they cover their placeholder characters.
    for (const Icon& icon : icons_) painter.drawImage(icon.rect.translated(topLeft), icon.image);
}

}  // namespace Tavrin
