#include "Tavrin/ui/detail/StyledTextDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <cmath>

#include "Tavrin/ui/postlist/StyledTextLayout.h"

namespace Tavrin {

namespace {

// A transparent gap of a given width, for the space between a list prefix and its text.
const QUrl spacerUrl(QStringLiteral("tavrin-spacer:"));

}  // namespace

std::unique_ptr<QTextDocument> StyledTextDocument::make(const StyledText& text,
                                                        const QPalette& palette,
                                                        qreal width) const {
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    fill(*document, text, palette);
    document->setTextWidth(width);
    return document;
}

void StyledTextDocument::fill(QTextDocument& document, const StyledText& text,
                              const QPalette& palette) const {
    document.clear();
    document.setDocumentMargin(0);
    document.setDefaultFont(QGuiApplication::font());
    const ColorScheme scheme = colorSchemeOf(palette);
    const qreal pixelRatio = 2;  // icons stay sharp on high-density screens
    if (document.resource(QTextDocument::ImageResource, spacerUrl).isNull()) {
        QImage spacer(1, 1, QImage::Format_ARGB32_Premultiplied);
        spacer.fill(Qt::transparent);
        document.addResource(QTextDocument::ImageResource, spacerUrl, spacer);
    }

    auto charFormat = [&](const TextStyle& style) {
        QTextCharFormat format = StyledTextLayout::charFormat(style, scheme, colors_);
        if (!style.link.isEmpty()) {
            format.setAnchor(true);
            format.setAnchorHref(style.link);
            if (!style.linkTitle.isEmpty()) format.setToolTip(style.linkTitle);
        }
        return format;
    };

    QTextCursor cursor(&document);
    bool first = true;
    for (const StyledParagraph& paragraph : text.paragraphs()) {
        const ParagraphStyle& style = paragraph.style;
        QTextBlockFormat block;
        block.setTopMargin(style.spacingAbove);
        block.setBottomMargin(style.spacingBelow);
        block.setLeftMargin(style.indent);
        if (style.background) {
            block.setBackground(colors_.color(*style.background, palette));
            block.setLeftMargin(style.indent + style.backgroundInset);
            block.setRightMargin(style.backgroundInset);
        }
        if (style.kind == BlockKind::thematicBreak) {
            block.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                              QTextLength(QTextLength::PercentageLength, 100));
        }
        if (style.kind == BlockKind::tableRow && !style.tableColumnWidths.empty()) {
            const TextStyle cellStyle =
                paragraph.runs.empty() ? TextStyle() : paragraph.runs.front().style;
            const qreal character =
                QFontMetricsF(StyledTextLayout::font(cellStyle)).averageCharWidth();
            QList<QTextOption::Tab> tabs;
            qreal position = 0;
            for (double columnWidth : style.tableColumnWidths) {
                position += (columnWidth + 2) * character;
                tabs.append(QTextOption::Tab(position, QTextOption::LeftTab));
            }
            block.setTabPositions(tabs);
        }
        const QFontMetricsF prefixMetrics(StyledTextLayout::font(style.listPrefixStyle));
        qreal prefixGap = 0;
        if (!style.listPrefix.isEmpty()) {
            const qreal prefixWidth = prefixMetrics.horizontalAdvance(style.listPrefix);
            const qreal slot = std::max(prefixWidth, prefixMetrics.horizontalAdvance("00.")) +
                               style.listPrefixSpacing;
            // The prefix hangs in the indentation, which is at least as wide as its slot.
            block.setLeftMargin(std::max<qreal>(block.leftMargin(), slot));
            block.setTextIndent(-slot);
            prefixGap = slot - prefixWidth;
        }
        if (first) {
            cursor.setBlockFormat(block);
            first = false;
        } else {
            cursor.insertBlock(block);
        }
        if (!style.listPrefix.isEmpty()) {
            cursor.insertText(style.listPrefix, charFormat(style.listPrefixStyle));
            QTextImageFormat gap;
            gap.setName(spacerUrl.toString());
            gap.setWidth(prefixGap);
            gap.setHeight(1);
            cursor.insertImage(gap);
        }
        for (const StyledRun& run : paragraph.runs) {
            const QTextCharFormat format = charFormat(run.style);
            if (!run.isIcon()) {
                cursor.insertText(run.text, format);
                continue;
            }
            if (!images_.contains(run.iconName)) continue;
            const QFontMetricsF metrics(format.font());
            const qreal height = metrics.capHeight() + std::abs(metrics.descent());
            const QSizeF natural = images_.naturalSize(run.iconName);
            const qreal width =
                natural.height() > 0 ? height * natural.width() / natural.height() : height;
            const QColor color = colors_.color(run.style.color, palette);
            const QString name = QStringLiteral("tavrin-icon:%1/%2/%3")
                                     .arg(run.iconName, color.name(QColor::HexArgb))
                                     .arg(height, 0, 'f', 1);
            if (document.resource(QTextDocument::ImageResource, QUrl(name)).isNull()) {
                const QImage picture =
                    images_.image(run.iconName, QSizeF(width, height), scheme, pixelRatio);
                document.addResource(QTextDocument::ImageResource, QUrl(name),
                                     tintedSilhouette(picture, color));
            }
            QTextImageFormat image;
            image.merge(format);
            image.setName(name);
            image.setWidth(width);
            image.setHeight(height);
            cursor.insertImage(image);
        }
    }
}

}  // namespace Tavrin
