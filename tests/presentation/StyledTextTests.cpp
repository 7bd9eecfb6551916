#include "Tavrin/presentation/StyledText.h"

#include <gtest/gtest.h>

using namespace Tavrin;

TEST(StyledText, JoiningTextsContinuesTheLastParagraphAndKeepsTheRest) {
    TextStyle plain;
    TextStyle bold = plain;
    bold.weight = FontWeight::bold;

    StyledText text = StyledText::icon("arrow-up", plain);
    StyledText tail("12", bold);
    tail.appendParagraph(StyledParagraph{{}, {StyledRun{"second", plain, {}}}});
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
