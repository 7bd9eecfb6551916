#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <QMainWindow>
#include <QTest>

#include "DetailTesting.h"
#include "Tavrin/presentation/AppearanceService.h"
#include "Tavrin/presentation/MarkdownRenderer.h"
#include "Tavrin/ui/detail/PostDetailHeaderView.h"
#include "Tavrin/ui/detail/PostDetailListView.h"
#include "Tavrin/ui/detail/PostDetailRowDelegate.h"
#include "Tavrin/ui/detail/StyledTextDocument.h"
#include "Tavrin/ui/detail/StyledTextView.h"
#include "Tavrin/ui/support/LinkOpener.h"
#include "support/Screenshots.h"

using namespace Tavrin;
using namespace DetailTesting;
using TestSupport::Reply;
using TestSupport::waitUntil;

namespace {

// The second row's first cell, bold and of wide letters, is wider than its characters times
// the font's average width: laid out by that estimate it ran into the next column.
const QString fixture = QStringLiteral(
    "| Name | Count | Note |\n"
    "|:--|--:|:-:|\n"
    "| apples | 12 | fresh |\n"
    "| **WWWWWWWWWWWWWWWWWWWW** | 3 | wide |\n"
    "| iiiiiiiiiiiiiiiiiiii | 1234567 | narrow letters |\n");

// Wider than any view: long sentences, a long address and a column of numbers.
const QString wideTable = QStringLiteral(
    "| Setting | Default | What it changes |\n"
    "|:--|:-:|--:|\n"
    "| text size adjustment | 0 | every body and title of the post window grows or shrinks by "
    "this many points, while list prefixes keep their size so that numbers stay aligned |\n"
    "| link handling | browser | "
    "https://example.com/a/really/long/address/without/any/spaces/that/has/to/break/somewhere |\n"
    "| | | an empty first cell and a [link in a cell](https://example.com/cell) |\n");

StyledText rendered(const QString& markdown) {
    const AppearanceService appearance;
    auto text = MarkdownRenderer(appearance.markdownStylingConfiguration(0)).render(markdown);
    EXPECT_TRUE(text) << text.error().message.toStdString();
    return text ? *text : StyledText();
}

StyledTextDocument documents() {
    return StyledTextDocument(NamedColors::fromResources(), NamedImages::fromResources());
}

QTextTable* tableIn(QTextDocument& document, int index = 0) {
    const auto frames = document.rootFrame()->childFrames();
    if (index >= frames.size()) return nullptr;
    return qobject_cast<QTextTable*>(frames[index]);
}

// A cell as laid out, in document coordinates: its box (the column's width inside the
// padding), the area its text may take (the box less the text's margins), the rectangle of its
// text, its lines and whether its text is bold.
struct LaidOutCell {
    QRectF box;
    QRectF area;
    QRectF text;
    int lines = 0;
    bool bold = false;
};

LaidOutCell laidOut(const QTextDocument& document, const QTextTableCell& cell) {
    const QTextBlock block = cell.firstCursorPosition().block();
    const QTextLayout* layout = block.layout();
    const QRectF bounds = document.documentLayout()->blockBoundingRect(block);
    const QTextBlockFormat format = block.blockFormat();
    LaidOutCell laid;
    laid.lines = layout->lineCount();
    const qreal lineWidth = laid.lines > 0 ? layout->lineAt(0).width() : 0;
    laid.area =
        QRectF(bounds.left() + format.leftMargin(), bounds.top(), lineWidth, bounds.height());
    laid.box = laid.area.adjusted(-format.leftMargin(), 0, format.rightMargin(), 0);
    for (int i = 0; i < laid.lines; ++i)
        laid.text |= layout->lineAt(i).naturalTextRect().translated(bounds.topLeft());
    QTextCursor inside = cell.firstCursorPosition();
    inside.movePosition(QTextCursor::NextCharacter);
    laid.bold = inside.charFormat().fontWeight() >= QFont::Bold;
    return laid;
}

QFont fontOf(const QTextTableCell& cell) {
    return cell.firstCursorPosition().block().begin().fragment().charFormat().font();
}

std::vector<std::vector<LaidOutCell>> grid(const QTextDocument& document, QTextTable& table) {
    std::vector<std::vector<LaidOutCell>> cells(std::size_t(table.rows()));
    for (int row = 0; row < table.rows(); ++row)
        for (int column = 0; column < table.columns(); ++column)
            cells[std::size_t(row)].push_back(laidOut(document, table.cellAt(row, column)));
    return cells;
}

// Every cell's text inside its box; a column's boxes one above the other at one left edge and
// width; columns side by side without overlapping; rows one below the other.
void expectAGrid(const std::vector<std::vector<LaidOutCell>>& cells, const QString& where) {
    constexpr qreal slack = 1;  // the layout rounds to whole pixels
    for (std::size_t row = 0; row < cells.size(); ++row) {
        for (std::size_t column = 0; column < cells[row].size(); ++column) {
            const LaidOutCell& cell = cells[row][column];
            const QString at =
                QStringLiteral("%1 row %2 column %3").arg(where).arg(row).arg(column);
            if (!cell.text.isEmpty()) {
                EXPECT_GE(cell.text.left(), cell.area.left() - slack) << at.toStdString();
                EXPECT_LE(cell.text.right(), cell.area.right() + slack) << at.toStdString();
            }
            const LaidOutCell& top = cells[0][column];
            EXPECT_NEAR(cell.box.left(), top.box.left(), slack) << at.toStdString();
            EXPECT_NEAR(cell.box.width(), top.box.width(), slack) << at.toStdString();
            if (column > 0) {
                EXPECT_GT(cell.box.left(), cells[row][column - 1].box.right()) << at.toStdString();
            }
            if (row > 0) {
                EXPECT_NEAR(cell.box.top(), cells[row][0].box.top(), slack) << at.toStdString();
                for (const LaidOutCell& above : cells[row - 1])
                    EXPECT_GT(cell.box.top(), above.box.bottom()) << at.toStdString();
            }
        }
    }
}

// The rows of pixels the document paints, from the first to the last, drawn at its measured
// height and then some.
std::pair<int, int> paintedRows(QTextDocument& document) {
    const QSize size(int(std::ceil(document.size().width())) + 10,
                     int(std::ceil(document.size().height())) + 40);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    document.drawContents(&painter);
    painter.end();
    std::pair<int, int> rows{-1, -1};
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) == 0) continue;
            if (rows.first < 0) rows.first = y;
            rows.second = y;
            break;
        }
    }
    return rows;
}

// Whether the last row painted, a table's bottom rule, is the last of the measured height.
void expectPaintedToTheMeasuredHeight(QTextDocument& document, const std::string& where) {
    EXPECT_EQ(paintedRows(document).second, int(std::ceil(document.size().height())) - 1) << where;
}

TEST(StyledTables, CellsFormAGridSizedByTheirMeasuredWidths) {
    const QPalette palette = QApplication::palette();
    const auto document = documents().make(rendered(fixture), palette, 700);
    QTextTable* table = tableIn(*document);
    ASSERT_TRUE(table);
    ASSERT_EQ(table->rows(), 4);
    ASSERT_EQ(table->columns(), 3);
    const auto cells = grid(*document, *table);
    expectAGrid(cells, "wide enough");

    for (std::size_t row = 0; row < cells.size(); ++row) {
        for (std::size_t column = 0; column < 3; ++column) {
            const LaidOutCell& cell = cells[row][column];
            // There is room for every cell's text on one line: no column is narrower than it.
            EXPECT_EQ(cell.lines, 1) << row << " " << column;
            EXPECT_EQ(cell.bold, row == 0 || (row == 2 && column == 0)) << row << " " << column;
            switch (column) {
                case 0:
                    EXPECT_NEAR(cell.text.left(), cell.area.left(), 1) << row;
                    break;
                case 1:
                    EXPECT_NEAR(cell.text.right(), cell.area.right(), 1) << row;
                    break;
                case 2:
                    EXPECT_NEAR(cell.text.center().x(), cell.area.center().x(), 1) << row;
                    break;
            }
        }
    }
    // The wide cell is the widest of its column and sizes it, by the font's own measure.
    const QFont bold = fontOf(table->cellAt(2, 0));
    EXPECT_TRUE(bold.bold());
    EXPECT_GE(cells[2][0].area.width(),
              QFontMetricsF(bold).horizontalAdvance(QString(20, QLatin1Char('W'))) - 0.5);
    EXPECT_NEAR(cells[2][0].text.width(), cells[2][0].area.width(), 1);
    // Not wider than its content.
    EXPECT_LT(document->idealWidth(), 700);
}

TEST(StyledTables, AWideTableWrapsWithinItsCellsAndIsAsTallAsItPaints) {
    const QPalette palette = QApplication::palette();
    for (const int width : {900, 500, 260, 120}) {
        const auto document = documents().make(rendered(wideTable), palette, width);
        QTextTable* table = tableIn(*document);
        ASSERT_TRUE(table);
        const auto cells = grid(*document, *table);
        expectAGrid(cells, QStringLiteral("at %1").arg(width));
        EXPECT_LE(document->idealWidth(), width + 0.5) << width;
        int wrapped = 0;
        for (const auto& row : cells)
            for (const LaidOutCell& cell : row) wrapped += cell.lines > 1;
        EXPECT_GT(wrapped, 0) << width;
        // Short columns keep room for their words while long ones wrap.
        if (width >= 500) {
            EXPECT_EQ(cells[1][0].lines, 1) << width;
            EXPECT_EQ(cells[1][1].lines, 1) << width;
        }
        expectPaintedToTheMeasuredHeight(*document, std::to_string(width));
    }
}

// A table first, last or between paragraphs adds no empty line of its own, and keeps the
// spacing between blocks above and below it.
TEST(StyledTables, TablesAddNoLinesAroundThem) {
    const QPalette palette = QApplication::palette();
    const QString table = QStringLiteral("| a | b |\n|---|---|\n| 1 | 2 |\n");
    const QString text = QStringLiteral("text\n");
    auto height = [&](const QString& markdown) {
        return documents().make(rendered(markdown), palette, 600)->size().height();
    };
    const qreal tableHeight = height(table);
    const qreal textHeight = height(text);
    const double spacing = rendered(text + '\n' + text).paragraphs()[1].style.spacingAbove;
    ASSERT_GT(spacing, 0);
    EXPECT_NEAR(height(table + '\n' + text + '\n' + table),
                2 * tableHeight + textHeight + 2 * spacing, 1);
    EXPECT_NEAR(height(text + '\n' + table + '\n' + text),
                tableHeight + 2 * textHeight + 2 * spacing, 1);
    const auto alone = documents().make(rendered(table), palette, 600);
    expectPaintedToTheMeasuredHeight(*alone, "alone");
    EXPECT_EQ(paintedRows(*alone).first, 0);
    const auto last = documents().make(rendered(text + '\n' + table), palette, 600);
    expectPaintedToTheMeasuredHeight(*last, "last");
}

// The painted runs of a row of pixels across a picture: where each starts and how wide it is.
std::vector<std::pair<int, int>> paintedRuns(const QImage& image, int y) {
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < image.width(); ++x) {
        if (qAlpha(image.pixel(x, y)) == 0) continue;
        if (!runs.empty() && runs.back().first + runs.back().second == x)
            ++runs.back().second;
        else
            runs.push_back({x, 1});
    }
    return runs;
}

// One rule between two columns and one at each side, in the palette's colour for rules.
TEST(StyledTables, RulesAreSingleLinesInThePalettesColour) {
    const NamedColors colors = NamedColors::fromResources();
    TestSupport::inLightAndDark([&](const QString& scheme, const QPalette& palette) {
        const auto document = documents().make(rendered(fixture), palette, 600);
        QTextTable* table = tableIn(*document);
        ASSERT_TRUE(table);
        const QTextTableFormat format = table->format();
        EXPECT_EQ(format.borderBrush().color(), colors.color(ColorRole::tertiaryLabel, palette))
            << scheme.toStdString();
        EXPECT_EQ(format.headerRowCount(), 1);

        QImage image(document->size().toSize() + QSize(10, 10),
                     QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        document->drawContents(&painter);
        painter.end();
        // In the padding above the second row's text: only the rules across it are drawn.
        const int y = int(laidOut(*document, table->cellAt(1, 0)).box.top()) - 2;
        const auto runs = paintedRuns(image, y);
        ASSERT_EQ(runs.size(), std::size_t(table->columns() + 1)) << scheme.toStdString();
        for (const auto& [x, width] : runs) EXPECT_EQ(width, 1) << x << " " << scheme.toStdString();
    });
}

// Ragged rows, empty cells, markup in cells and the largest table a body may hold lay out as
// grids; the text view over them selects and copies every cell.
TEST(StyledTables, HostileTablesStayGrids) {
    const QPalette palette = QApplication::palette();
    const int columns = 20;
    const QString line = QStringLiteral("|") + QStringLiteral("cell|").repeated(columns) + '\n';
    const QString largest = line + QStringLiteral("|") + QStringLiteral("-|").repeated(columns) +
                            '\n' + line.repeated(MarkdownRenderer::maximumTableCells / columns - 1);
    const QString inputs[] = {
        QStringLiteral("| a | b | c |\n|---|---|---|\n| 1 |\n|  |  |  |\n| x | y | z | extra |"),
        QStringLiteral("| **`x` [y](https://e.com) ~~*z*~~** | ![](https://e.com/p.png) |\n"
                       "|--:|:-:|\n| | |"),
        largest,
    };
    for (const QString& input : inputs) {
        const auto document = documents().make(rendered(input), palette, 700);
        QTextTable* table = tableIn(*document);
        ASSERT_TRUE(table) << input.left(40).toStdString();
        expectAGrid(grid(*document, *table), input.left(40));
        EXPECT_GT(document->size().height(), 0);
    }
    const auto large = documents().make(rendered(largest), palette, 700);
    EXPECT_EQ(tableIn(*large)->rows(), MarkdownRenderer::maximumTableCells / columns);
}

TEST(StyledTables, TheTextViewSelectsAndCopiesTheCells) {
    StyledTextView view(documents(), LinkOpener(LinkPolicy(QUrl("https://www.reddit.com")),
                                                [](const QUrl&) { return true; }));
    view.setStyledText(rendered(fixture));
    view.resize(600, view.heightForWidth(600));
    view.selectAll();
    view.copy();
    const QString copied = QApplication::clipboard()->text();
    qsizetype from = 0;
    for (const char* cell : {"Name", "Count", "Note", "apples", "12", "fresh", "WWWW", "3", "wide",
                             "iiii", "1234567", "narrow letters"}) {
        const qsizetype at = copied.indexOf(QLatin1String(cell), from);
        EXPECT_GE(at, 0) << cell << " in " << copied.toStdString();
        if (at >= 0) from = at;
    }
}

// The lowest row of an area of the picture whose colour is not the background's; -1 if none.
int lowestDrawnRow(const QImage& image, QRect area, QRgb background) {
    for (int y = area.bottom(); y >= area.top(); --y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != background) return y;
    return -1;
}

class TablesInThePostView : public DetailTest {};

// A comment's row and the post's text are measured off the paint path; a table ending either
// is drawn to the last row of the height measured, and not past it, at each width the window
// takes (the post's text once sat at the height of its former width, its table cut off).
TEST_F(TablesInThePostView, CommentsAndThePostAreAsTallAsTheirTablesPaint) {
    const std::string table = wideTable.toStdString();
    service.on(
        "/comments/45xjdr",
        Reply::json(
            200, json.comments({json.comment("a", 0, "t3_45xjdr", {}, "A table:\n\n" + table)})));
    auto p = post();
    p.setSelftext("The post's own table:\n\n" + table);
    store->save();
    QMainWindow window;
    auto* controller = postView(p).release();
    window.setCentralWidget(controller);
    window.resize(760, 1400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto& model = controller->model();
    auto* list = controller->listView();
    ASSERT_TRUE(waitUntil([&] { return model.comments().rowCount() == 1; }, 10s));
    const int comment = model.commentRow(0);
    StyledTextView* body = controller->header()->bodyView();
    for (const int width : {760, 430}) {
        window.resize(width, 1400);
        ASSERT_TRUE(waitUntil(
            [&] {
                list->viewport()->repaint();
                return model.snapshot(comment)->bodyRendered && body->isVisible() &&
                       body->height() == body->heightForWidth(body->width());
            },
            10s))
            << width << ": the post's text is " << body->height() << " high, its text needs "
            << body->heightForWidth(body->width());
        TestSupport::spin(50ms);

        const QImage bodyImage = body->grab().toImage();
        const QRgb bodyBackground = bodyImage.pixel(bodyImage.width() - 1, 0);
        EXPECT_EQ(lowestDrawnRow(bodyImage, bodyImage.rect(), bodyBackground), body->height() - 1)
            << width;

        const QRect rect = list->visualRect(model.index(comment));
        ASSERT_TRUE(list->viewport()->rect().contains(rect)) << width;
        const auto* delegate = qobject_cast<PostDetailRowDelegate*>(list->itemDelegate());
        ASSERT_TRUE(delegate);
        EXPECT_EQ(delegate->knownRowHeight(comment, rect.width()), rect.height()) << width;
        const QImage image = list->viewport()->grab().toImage();
        const int margin = PostDetailRowDelegate::margin;
        // Right of the ribbon, above the separator on the row's last line.
        const QRect inRow(rect.left() + margin + PostDetailRowDelegate::ribbonWidth, rect.top(),
                          rect.width() - 2 * margin - PostDetailRowDelegate::ribbonWidth,
                          rect.height() - 1);
        const QRgb background = image.pixel(rect.right() - 1, rect.top() + 1);
        EXPECT_EQ(lowestDrawnRow(image, inRow, background), rect.bottom() - margin) << width;
    }
}

}  // namespace
