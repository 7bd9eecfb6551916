/*
 * Checks the appearance settings' defaults, how each setting's stream delivers values, how preview
 * image sizes map to raw values and slider positions, and the markdown styling derived from fonts
 * and a text size adjustment. Most tests build fonts as `SystemFonts{13, {}}`, a 13 point base
 * with no code font family, so their sizes and families do not depend on the host. The last test
 * compares `SystemFonts::fromApplication` with the running application's font and the installed
 * families.
 */
#include "Tavrin/presentation/AppearanceService.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QGuiApplication>

#include <vector>

using namespace Tavrin;
using ImageSize = PostListAppearance::ImageSize;

namespace {

TEST(AppearanceService, StartsFromTheDefaults) {
    // A 13 point base size and an empty code font family.
    AppearanceService service(SystemFonts{13, {}});
    EXPECT_EQ(service.postList().previewImageSize.value(), ImageSize::medium);
    // Medium's raw value is 70; small and large are 40 and 140 in the next-but-one test.
    EXPECT_EQ(PostListAppearance::rawValue(service.postList().previewImageSize.value()), 70);
    EXPECT_EQ(service.postList().textSizeAdjustment.value(), 0);
    EXPECT_TRUE(service.postList().displayVotingButtons.value());
    EXPECT_EQ(service.postDetail().textSizeAdjustment.value(), 0);
    EXPECT_EQ(service.general().upvoteButtonActiveColor.value(), ColorRole::systemRed);
    EXPECT_EQ(service.general().downvoteButtonActiveColor.value(), ColorRole::systemIndigo);
}

TEST(AppearanceService, SubscribersGetTheCurrentValueThenEveryAssignmentRepeatsIncluded) {
    AppearanceService service(SystemFonts{13, {}});
    std::vector<double> seen;
    // The subscription receives the current value 0 at once, then one value per `set`, so the two
    // sets of 2 add two entries.
    auto handle = service.postDetail().textSizeAdjustment.stream().subscribe(
        [&](const double& value) { seen.push_back(value); });
    service.postDetail().textSizeAdjustment.set(2);
    service.postDetail().textSizeAdjustment.set(2);
    service.postDetail().textSizeAdjustment.set(-1);
    EXPECT_EQ(seen, (std::vector<double>{0, 2, 2, -1}));
    // A later subscriber starts from the value now.
    std::vector<double> late;
    auto other = service.postDetail().textSizeAdjustment.stream().subscribe(
        [&](const double& value) { late.push_back(value); });
    // Only -1: a late subscriber gets the value at the moment it subscribes, not the earlier
    // history.
    EXPECT_EQ(late, std::vector<double>{-1});
}

TEST(PostListAppearance, ImageSizesReadFromExactlyTheirRawValues) {
    struct Row {
        int raw;
        std::optional<ImageSize> size;
    };
    // Only the exact raw values 40, 70 and 140 give a size; neighbours such as 41 and 139, zero, 1
    // and negative values give nullopt.
    const Row rows[] = {{40, ImageSize::small}, {70, ImageSize::medium}, {140, ImageSize::large},
                        {0, std::nullopt},      {41, std::nullopt},      {-40, std::nullopt},
                        {139, std::nullopt},    {1, std::nullopt}};
    for (const Row& row : rows)
        EXPECT_EQ(PostListAppearance::imageSize(row.raw), row.size) << row.raw;
}

TEST(PostListAppearance, SliderPositionsChooseASize) {
    // Positions 0, 1 and 2 give small, medium and large; a position of -1 also gives large.
    EXPECT_EQ(PostListAppearance::imageSizeAtSliderPosition(0), ImageSize::small);
    EXPECT_EQ(PostListAppearance::imageSizeAtSliderPosition(1), ImageSize::medium);
    EXPECT_EQ(PostListAppearance::imageSizeAtSliderPosition(2), ImageSize::large);
    EXPECT_EQ(PostListAppearance::imageSizeAtSliderPosition(-1), ImageSize::large);
}

TEST(MarkdownStylingConfiguration, FontsFollowTheAdjustmentExceptTheListPrefix) {
    struct Row {
        double adjustment;
        double h1, h2, h3, body, prefix;
    };
    // With base 13 and adjustment 0 the sizes are h1 24, h2 20, h3 to h6 16, body and code 13.
    // Each of these adds the adjustment, so +8 gives 32, 28, 24 and 21 and -2 gives 22, 18, 14 and
    // 11, while the list item prefix stays at 13.
    const Row rows[] = {{0, 24, 20, 16, 13, 13}, {8, 32, 28, 24, 21, 13}, {-2, 22, 18, 14, 11, 13}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.adjustment);
        auto c = markdownStylingConfiguration(SystemFonts{13, {}}, row.adjustment);
        EXPECT_EQ(c.headings[0].pointSize, row.h1);
        EXPECT_EQ(c.headings[1].pointSize, row.h2);
        // headings holds at least six levels, and levels 3 to 6 share the h3 size.
        for (int level = 3; level <= 6; ++level) EXPECT_EQ(c.headings[level - 1].pointSize, row.h3);
        EXPECT_EQ(c.body.pointSize, row.body);
        EXPECT_EQ(c.code.pointSize, row.body);
        EXPECT_EQ(c.listItemPrefix.pointSize, row.prefix);
    }
}

TEST(MarkdownStylingConfiguration, ColoursWeightsAndBlockOptions) {
    auto c = markdownStylingConfiguration(SystemFonts{13, {}}, 0);
    // Every heading is regular weight in the control text colour, at any level.
    for (const auto& heading : c.headings) {
        EXPECT_EQ(heading.weight, FontWeight::regular);
        EXPECT_EQ(heading.color, ColorRole::controlText);
    }
    EXPECT_EQ(c.body.color, ColorRole::controlText);
    EXPECT_EQ(c.code.color, ColorRole::controlText);
    EXPECT_EQ(c.linkColor, ColorRole::link);
    EXPECT_EQ(c.blockQuoteTextColor, ColorRole::secondaryLabel);
    EXPECT_EQ(c.blockQuoteStripeColor, ColorRole::secondaryLabel);
    EXPECT_EQ(c.thematicBreakColor, ColorRole::tertiaryLabel);
    EXPECT_EQ(c.listItemPrefix.color, ColorRole::secondaryLabel);
    EXPECT_TRUE(c.listItemPrefix.monospacedDigits);
    EXPECT_EQ(c.codeBlockBackground, ColorRole::codeBackground);
    EXPECT_EQ(c.listItemPrefixWidestDigits, 2);
    EXPECT_EQ(c.listItemPrefixSpacing, 8);
    EXPECT_EQ(c.listItemSpacingAbove, 4);
    EXPECT_EQ(c.listItemSpacingBelow, 8);
    EXPECT_EQ(c.blockQuoteStripeThickness, 2);
    EXPECT_EQ(c.blockQuoteStripeSpacing, 8);
    EXPECT_EQ(c.thematicBreakThickness, 1);
    EXPECT_EQ(c.thematicBreakIndentation, 0);
    EXPECT_EQ(c.codeBlockInset, 8);
}

TEST(MarkdownStylingConfiguration, CodeUsesMenloOnlyWhereItIsInstalled) {
    // The code font family is whatever `SystemFonts` carries; an empty one stays empty for code,
    // and body never gets a family.
    EXPECT_EQ(markdownStylingConfiguration(SystemFonts{13, "menlo"}, 0).code.fontFamily, "menlo");
    EXPECT_EQ(markdownStylingConfiguration(SystemFonts{13, {}}, 0).code.fontFamily, "");
    EXPECT_EQ(markdownStylingConfiguration(SystemFonts{13, {}}, 0).body.fontFamily, "");

    SystemFonts fonts = SystemFonts::fromApplication();
    // `fromApplication` sets a code family only when "menlo" is installed, and takes the
    // application font's point size, falling back to `fallbackPointSize` when that size is not
    // positive.
    EXPECT_EQ(fonts.codeFontFamily.isEmpty(), !QFontDatabase::hasFamily("menlo"));
    double applicationSize = QGuiApplication::font().pointSizeF();
    EXPECT_EQ(fonts.basePointSize,
              applicationSize > 0 ? applicationSize : SystemFonts::fallbackPointSize);

    AppearanceService service(fonts);
    // The service's method gives the same result as the free function called with the service's
    // fonts.
    EXPECT_EQ(service.markdownStylingConfiguration(3), markdownStylingConfiguration(fonts, 3));
}

}  // namespace
