#include "Tavrin/presentation/MarkdownRenderer.h"

#include "StyledTextDump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace Tavrin;
using TestSupport::dumpStyledText;

namespace {

// Base 13 points and the system font for code, so the expected sizes do not depend on the
// machine's fonts.
MarkdownRenderer renderer(double adjustment = 0) {
    return MarkdownRenderer(markdownStylingConfiguration(SystemFonts{13, {}}, adjustment));
}

QString rendered(const QString& markdown) {
    auto text = renderer().render(markdown);
    if (!text) return QStringLiteral("error: ") + text.error().message;
    return dumpStyledText(*text);
}

struct Case {
    const char* name;
    const char* markdown;
    const char* expected;
};

class MarkdownRendering : public ::testing::TestWithParam<Case> {};

TEST_P(MarkdownRendering, LaysOutTheConstruct) {
    EXPECT_EQ(rendered(QString::fromUtf8(GetParam().markdown)).toStdString(), GetParam().expected);
}

const Case cases[] = {
    {"Headings", "# One\n## Two\n### Three\n###### Six\nbody",
     "heading level=1 below=3.25\n"
     "    \"One\" 24 controlText\n"
     "heading level=2 above=9.75 below=3.25\n"
     "    \"Two\" 20 controlText\n"
     "heading level=3 above=9.75 below=3.25\n"
     "    \"Three\" 16 controlText\n"
     "heading level=6 above=9.75 below=3.25\n"
     "    \"Six\" 16 controlText\n"
     "body above=6.5\n"
     "    \"body\" 13 controlText\n"},
    {"Emphasis", "a *b* **c** ~~d~~ `e` ***f***",
     "body\n"
     "    \"a \" 13 controlText\n"
     "    \"b\" 13 italic controlText\n"
     "    \" \" 13 controlText\n"
     "    \"c\" 13 bold controlText\n"
     "    \" \" 13 controlText\n"
     "    \"d\" 13 strikethrough controlText\n"
     "    \" \" 13 controlText\n"
     "    \"e\" 13 controlText on codeBackground\n"
     "    \" \" 13 controlText\n"
     "    \"f\" 13 bold italic controlText\n"},
    {"LinksAndImages",
     "[site](https://example.com/a) and ![a cat](https://i.example/c.png) "
     "![](https://i.example/d.png)",
     "body\n"
     "    \"site\" 13 link link=https://example.com/a\n"
     "    \" and \" 13 controlText\n"
     "    \"a cat\" 13 link link=https://i.example/c.png\n"
     "    \" \" 13 controlText\n"
     "    \"https://i.example/d.png\" 13 link link=https://i.example/d.png\n"},
    {"LinksWithoutTextShowTheirAddressAndTitles", "[](/r/a \"hover\") [b](/b 'tip')",
     "body\n"
     "    \"/r/a\" 13 link link=/r/a title=\"hover\"\n"
     "    \" \" 13 controlText\n"
     "    \"b\" 13 link link=/b title=\"tip\"\n"},
    {"CodeInALink", "[`x`](https://e.example)",
     "body\n"
     "    \"x\" 13 link on codeBackground link=https://e.example\n"},
    {"BreaksInsideAParagraph", "one\ntwo  \nthree\\\nfour",
     "body\n"
     "    \"one two⏎three⏎four\" 13 controlText\n"},
    {"NestedQuotes", "> outer\n>> inner *em*\n\nafter",
     "body quote=1 stripe=secondaryLabel/2/8 indent=10\n"
     "    \"outer\" 13 secondaryLabel\n"
     "body quote=2 stripe=secondaryLabel/2/8 above=6.5 indent=20\n"
     "    \"inner \" 13 secondaryLabel\n"
     "    \"em\" 13 italic secondaryLabel\n"
     "body above=6.5\n"
     "    \"after\" 13 controlText\n"},
    {"NestedLists", "- a\n  1. b\n  2. c\n     - d\n- e\n\nafter",
     "body list=1 prefix=\"•\" prefixSize=13 prefixColor=secondaryLabel prefixGap=8 indent=31.4\n"
     "    \"a\" 13 controlText\n"
     "body list=2 prefix=\"1.\" prefixSize=13 prefixColor=secondaryLabel prefixGap=8 above=4 "
     "indent=62.8\n"
     "    \"b\" 13 controlText\n"
     "body list=2 prefix=\"2.\" prefixSize=13 prefixColor=secondaryLabel prefixGap=8 above=4 "
     "indent=62.8\n"
     "    \"c\" 13 controlText\n"
     "body list=3 prefix=\"▪\" prefixSize=13 prefixColor=secondaryLabel prefixGap=8 above=4 "
     "indent=94.2\n"
     "    \"d\" 13 controlText\n"
     "body list=1 prefix=\"•\" prefixSize=13 prefixColor=secondaryLabel prefixGap=8 above=4 "
     "below=8 indent=31.4\n"
     "    \"e\" 13 controlText\n"
     "body above=6.5\n"
     "    \"after\" 13 controlText\n"},
    {"OrderedListStartAndDelimiter", "7) seven\n8) eight",
     "body list=1 prefix=\"7)\" prefixSize=13 prefixColor=secondaryLabel prefixGap=8 indent=31.4\n"
     "    \"seven\" 13 controlText\n"
     "body list=1 prefix=\"8)\" prefixSize=13 prefixColor=secondaryLabel prefixGap=8 above=4 "
     "below=8 indent=31.4\n"
     "    \"eight\" 13 controlText\n"},
    {"EmptyItemsAndItemsOpeningWithAList", "- \n- - inner",
     "body list=1 prefix=\"•\" prefixSize=13 prefixColor=secondaryLabel prefixGap=8 indent=31.4\n"
     "body list=1 prefix=\"•\" prefixSize=13 prefixColor=secondaryLabel prefixGap=8 above=4 "
     "indent=31.4\n"
     "body list=2 prefix=\"◦\" prefixSize=13 prefixColor=secondaryLabel prefixGap=8 above=4 "
     "below=8 indent=62.8\n"
     "    \"inner\" 13 controlText\n"},
    {"CodeBlocks", "text\n\n    indented\n      more\n\n```c\nint x;\n```",
     "body\n"
     "    \"text\" 13 controlText\n"
     "codeBlock above=8 below=8 background=codeBackground inset=8\n"
     "    \"indented⏎  more\" 13 controlText\n"
     "codeBlock above=8 below=8 background=codeBackground inset=8\n"
     "    \"int x;\" 13 controlText\n"},
    {"Table", "| Name | Count |\n|:-----|------:|\n| **apples** | 12 |\n| kiwi | 3 |",
     "table columns=left,right rules=tertiaryLabel/1 padding=6/3\n"
     "    header\n"
     "        cell\n"
     "            \"Name\" 13 bold controlText\n"
     "        cell\n"
     "            \"Count\" 13 bold controlText\n"
     "    row\n"
     "        cell\n"
     "            \"apples\" 13 bold controlText\n"
     "        cell\n"
     "            \"12\" 13 controlText\n"
     "    row\n"
     "        cell\n"
     "            \"kiwi\" 13 controlText\n"
     "        cell\n"
     "            \"3\" 13 controlText\n"},
    {"TableAlignmentsFromTheDelimiterRow",
     "| a | b | c | d |\n|---|:--|:-:|--:|\n| 1 | 2 | 3 | 4 |",
     "table columns=left,left,center,right rules=tertiaryLabel/1 padding=6/3\n"
     "    header\n"
     "        cell\n"
     "            \"a\" 13 bold controlText\n"
     "        cell\n"
     "            \"b\" 13 bold controlText\n"
     "        cell\n"
     "            \"c\" 13 bold controlText\n"
     "        cell\n"
     "            \"d\" 13 bold controlText\n"
     "    row\n"
     "        cell\n"
     "            \"1\" 13 controlText\n"
     "        cell\n"
     "            \"2\" 13 controlText\n"
     "        cell\n"
     "            \"3\" 13 controlText\n"
     "        cell\n"
     "            \"4\" 13 controlText\n"},
    {"TableWithRaggedRowsAndEmptyCells",
     "| a | b | c |\n|---|---|---|\n| 1 |\n|  | 2 |  |\n| x | y | z | extra |",
     "table columns=left,left,left rules=tertiaryLabel/1 padding=6/3\n"
     "    header\n"
     "        cell\n"
     "            \"a\" 13 bold controlText\n"
     "        cell\n"
     "            \"b\" 13 bold controlText\n"
     "        cell\n"
     "            \"c\" 13 bold controlText\n"
     "    row\n"
     "        cell\n"
     "            \"1\" 13 controlText\n"
     "        cell\n"
     "        cell\n"
     "    row\n"
     "        cell\n"
     "        cell\n"
     "            \"2\" 13 controlText\n"
     "        cell\n"
     "    row\n"
     "        cell\n"
     "            \"x\" 13 controlText\n"
     "        cell\n"
     "            \"y\" 13 controlText\n"
     "        cell\n"
     "            \"z\" 13 controlText\n"},
    {"TableCellsWithInlineMarkup",
     "| *it* `code` | [link](https://example.com/t \"T\") ~~gone~~ |\n|---|---|\n| **a *b*** | "
     "![alt](https://example.com/p.png) |",

     "table columns=left,left rules=tertiaryLabel/1 padding=6/3\n"
     "    header\n"
     "        cell\n"
     "            \"it\" 13 bold italic controlText\n"
     "            \" \" 13 bold controlText\n"
     "            \"code\" 13 bold controlText on codeBackground\n"
     "        cell\n"
     "            \"link\" 13 bold link link=https://example.com/t title=\"T\"\n"
     "            \" \" 13 bold controlText\n"
     "            \"gone\" 13 bold strikethrough controlText\n"
     "    row\n"
     "        cell\n"
     "            \"a \" 13 bold controlText\n"
     "            \"b\" 13 bold italic controlText\n"
     "        cell\n"
     "            \"alt\" 13 link link=https://example.com/p.png\n"},
    {"TableBetweenParagraphs", "before\n\n| a |\n|---|\n| 1 |\n\nafter",
     "body\n"
     "    \"before\" 13 controlText\n"
     "table above=6.5 columns=left rules=tertiaryLabel/1 padding=6/3\n"
     "    header\n"
     "        cell\n"
     "            \"a\" 13 bold controlText\n"
     "    row\n"
     "        cell\n"
     "            \"1\" 13 controlText\n"
     "body above=6.5\n"
     "    \"after\" 13 controlText\n"},
    {"TableInAQuoteAndAListItem", "> | q |\n> |---|\n> | 1 |\n\n- | l |\n  |---|\n  | 2 |",
     "table quote=1 stripe=secondaryLabel/2/8 indent=10 columns=left rules=tertiaryLabel/1 "
     "padding=6/3\n"
     "    header\n"
     "        cell\n"
     "            \"q\" 13 bold secondaryLabel\n"
     "    row\n"
     "        cell\n"
     "            \"1\" 13 secondaryLabel\n"
     "body list=1 prefix=\"•\" prefixSize=13 prefixColor=secondaryLabel prefixGap=8 above=4 "
     "indent=31.4\n"
     "table list=1 above=6.5 below=8 indent=31.4 columns=left rules=tertiaryLabel/1 padding=6/3\n"
     "    header\n"
     "        cell\n"
     "            \"l\" 13 bold controlText\n"
     "    row\n"
     "        cell\n"
     "            \"2\" 13 controlText\n"},
    {"ThematicBreak", "above\n\n---\n\nbelow",
     "body\n"
     "    \"above\" 13 controlText\n"
     "thematicBreak above=6.5 rule=tertiaryLabel/1\n"
     "body above=6.5\n"
     "    \"below\" 13 controlText\n"},
    {"HtmlIsShownAsText", "a <b>bold</b> <script>alert(1)</script>\n\n<div>\nblock\n</div>",
     "body\n"
     "    \"a <b>bold</b> <script>alert(1)</script>\" 13 controlText\n"
     "body above=6.5\n"
     "    \"<div>⏎block⏎</div>\" 13 controlText\n"},
    {"EntitiesAndEscapes", "&amp; &lt;3 \\*not em\\* &#x41;",
     "body\n"
     "    \"& <3 *not em* A\" 13 controlText\n"},
    {"Empty", "", "\n"},
};

INSTANTIATE_TEST_SUITE_P(Constructs, MarkdownRendering, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MarkdownRenderer, TheAdjustmentScalesTextButNotListPrefixes) {
    auto text = renderer(4).render(QStringLiteral("# h\n\n1. item"));
    ASSERT_TRUE(text);
    EXPECT_EQ(dumpStyledText(*text).toStdString(),
              "heading level=1 below=4.25\n"
              "    \"h\" 28 controlText\n"
              "body list=1 prefix=\"1.\" prefixSize=13 prefixColor=secondaryLabel prefixGap=8 "
              "above=4 below=8 indent=31.4\n"
              "    \"item\" 17 controlText\n");
}

TEST(MarkdownRenderer, CodeUsesTheConfiguredFamily) {
    MarkdownRenderer withMenlo(markdownStylingConfiguration(SystemFonts{13, "menlo"}, 0));
    auto text = withMenlo.render(QStringLiteral("`a`\n\n    b"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->paragraphs()[0].runs[0].style.fontFamily, "menlo");
    EXPECT_EQ(text->paragraphs()[1].runs[0].style.fontFamily, "menlo");
}

TEST(MarkdownRenderer, NestingBeyondTheLimitFailsAndFallsBackToThePlainText) {
    const int limit = MarkdownRenderer::maximumNesting;
    QString withinLimit = QString(limit, QLatin1Char('>')) + QStringLiteral(" deep");
    auto fine = renderer().render(withinLimit);
    ASSERT_TRUE(fine);
    EXPECT_EQ(fine->paragraphs().back().style.quoteDepth, limit);

    QString tooDeep = QString(limit + 1, QLatin1Char('>')) + QStringLiteral(" deep");
    auto refused = renderer().render(tooDeep);
    ASSERT_FALSE(refused);
    EXPECT_FALSE(refused.error().message.isEmpty());
    StyledText plain = renderer().renderOrPlainText(tooDeep);
    EXPECT_EQ(plain, StyledText(tooDeep, renderer().configuration().body));

    // Lists count towards the same limit.
    QString list;
    for (int depth = 0; depth <= limit; ++depth)
        list += QString(depth * 2, QLatin1Char(' ')) + QStringLiteral("- x\n");
    EXPECT_FALSE(renderer().render(list));
}

// A table of `columns` columns: the header and `rows` full rows below it.
QString table(int columns, int rows) {
    const QString line = QStringLiteral("|") + QStringLiteral("x|").repeated(columns) + '\n';
    return line + QStringLiteral("|") + QStringLiteral("-|").repeated(columns) + '\n' +
           line.repeated(rows);
}

// Laying out the thousands of cells a long post's table may hold stalled the GUI thread for
// seconds.
TEST(MarkdownRenderer, TablesBeyondTheCellLimitFallBackToThePlainText) {
    const int limit = MarkdownRenderer::maximumTableCells;
    const int columns = 20;
    auto fine = renderer().render(table(columns, limit / columns - 1));
    ASSERT_TRUE(fine) << fine.error().message.toStdString();
    ASSERT_EQ(fine->paragraphs().size(), 1u);
    ASSERT_TRUE(fine->paragraphs()[0].table);
    EXPECT_EQ(fine->paragraphs()[0].table->rows.size(), std::size_t(limit / columns));

    // The second: 20,000 cells in 40 KB, as long as a post may be.
    for (const QString& tooMany : {table(columns, limit / columns), table(100, 199)}) {
        auto refused = renderer().render(tooMany);
        ASSERT_FALSE(refused);
        EXPECT_TRUE(refused.error().message.contains(QString::number(limit)));
        EXPECT_EQ(renderer().renderOrPlainText(tooMany),
                  StyledText(tooMany, renderer().configuration().body));
    }
}

TEST(MarkdownRenderer, HostileInputRendersWithoutLosingItsText) {
    const QString inputs[] = {
        QString(20'000, QLatin1Char('*')) + QStringLiteral("x"),
        QString(5'000, QLatin1Char('[')) + QStringLiteral("y") + QString(5'000, QLatin1Char(']')),
        QString::fromUtf8("nul\0inside", 10),
        QStringLiteral("| a |\n|---|\n") + QStringLiteral("| b | c | d |\n").repeated(2'000),
        QString(QChar(0xD800)) + QStringLiteral(" lone surrogate"),
        // A header of thousands of columns, cells of nothing but markup, a cell nesting deep.
        QStringLiteral("|x").repeated(3'000) + QStringLiteral("|\n") +
            QStringLiteral("|-").repeated(3'000) + QStringLiteral("|\n"),
        QStringLiteral("|a|b|\n|-|-|\n") + QStringLiteral("| ** | `` |\n|||\n").repeated(300),
        QStringLiteral("|a|\n|-|\n| ") + QString(2'000, QLatin1Char('*')) + QStringLiteral("deep") +
            QString(2'000, QLatin1Char('*')) + QStringLiteral(" |"),
    };
    for (const QString& input : inputs) {
        StyledText text = renderer().renderOrPlainText(input);
        EXPECT_FALSE(text.isEmpty()) << input.left(40).toStdString();
    }
}

}  // namespace

namespace {

// cmark-gfm switches the extensions' special characters on and off in a table shared by the
// whole process for each parse; parses on other threads must not switch them off under one.
TEST(MarkdownRenderer, RendersTheSameOnManyThreadsAtOnce) {
    const QString markdown = QStringLiteral("a ~~struck~~ b\n\n| x | y |\n|---|---|\n| 1 | 2 |");
    const StyledText expected = renderer().render(markdown).value();
    std::atomic<int> different{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            MarkdownRenderer local = renderer();
            for (int i = 0; i < 3000; ++i)
                if (local.render(markdown).value() != expected) ++different;
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(different, 0);
}

}  // namespace
