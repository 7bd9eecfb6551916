/*
 * Checks how StyledText joins and reads. append continues the last paragraph with the other text's
 * first paragraph and adds the rest as new ones, but a table paragraph is never joined to
 * anything. plainText puts newlines between paragraphs and tabs between table cells. An icon
 * counts as content, but empty text does not, even inside a table.
 */
#include "Tavrin/presentation/StyledText.h"

#include <gtest/gtest.h>

using namespace Tavrin;

TEST(StyledText, JoiningTextsContinuesTheLastParagraphAndKeepsTheRest) {
    TextStyle plain;
    TextStyle bold = plain;
    bold.weight = FontWeight::bold;

    // Worked join: the icon paragraph gains "12" as its second run, and "second" becomes a
    // paragraph of its own. The icon adds no characters, so the text reads "12\nsecond".
    StyledText text = StyledText::icon("arrow-up", plain);
    StyledText tail("12", bold);
    tail.appendParagraph(StyledParagraph{{}, {StyledRun{"second", plain, {}}}, {}});
    text.append(tail);

    ASSERT_EQ(text.paragraphs().size(), 2u);
    EXPECT_EQ(text.paragraphs()[0].runs.size(), 2u);
    EXPECT_TRUE(text.paragraphs()[0].runs[0].isIcon());
    EXPECT_EQ(text.paragraphs()[0].runs[1].style, bold);
    EXPECT_EQ(text.plainText(), "12\nsecond");
    EXPECT_FALSE(text.isEmpty());
    EXPECT_TRUE(StyledText("", plain).isEmpty());
    EXPECT_FALSE(StyledText::icon("clock", plain).isEmpty());
}

namespace {

// Only the first row is a header, since the table has no rows yet when it is made. Alignments grow
// to the widest row given.
StyledParagraph tableParagraph(std::vector<std::vector<QString>> rows) {
    StyledTable table;
    for (const auto& cells : rows) {
        StyledTableRow row{table.rows.empty(), {}};
        for (const QString& cell : cells) row.cells.push_back({{StyledRun{cell, {}, {}}}});
        table.alignments.resize(std::max(table.alignments.size(), cells.size()));
        table.rows.push_back(std::move(row));
    }
    StyledParagraph paragraph;
    paragraph.style.kind = BlockKind::table;
    paragraph.table = std::move(table);
    return paragraph;
}

}  // namespace

// A table is a paragraph of its own: its text reads row by row, cells apart by tabs, and
// nothing joins it.
TEST(StyledText, ATableReadsRowByRowAndStaysAParagraphOfItsOwn) {
    StyledText text("before", {});
    text.appendParagraph(tableParagraph({{"a", "b"}, {"1", ""}}));
    // The empty last cell still leaves its tab, so rows keep their column count in the text.
    EXPECT_EQ(text.plainText(), "before\na\tb\n1\t");
    EXPECT_FALSE(text.isEmpty());

    // A run appended after a table starts a third paragraph rather than entering the table.
    text.append(StyledRun{"after", {}, {}});
    ASSERT_EQ(text.paragraphs().size(), 3u);
    EXPECT_EQ(text.paragraphs()[2].runs[0].text, "after");

    StyledText joined("x", {});
    StyledText table;
    table.appendParagraph(tableParagraph({{"h"}}));
    // A text that begins with a table is not merged into "x" either, but added as a second
    // paragraph.
    joined.append(table);
    ASSERT_EQ(joined.paragraphs().size(), 2u);
    EXPECT_TRUE(joined.paragraphs()[1].table);

    StyledText empty;
    empty.appendParagraph(tableParagraph({{"", ""}, {""}}));
    // A table whose cells are all empty leaves the whole text empty.
    EXPECT_TRUE(empty.isEmpty());
}
