/*
 * Checks the post list row's geometry and its picture cache. The layout test builds one long row
 * and lays it out at several widths, with and without vote buttons, and checks where each part
 * lands. The cache tests use a recording image service and a callback that notes which posts got a
 * picture. They check that each address loads once, that a failure shows the placeholder, and
 * which loads and pictures survive a new address or a call to retain.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "PostListTesting.h"
#include "Tavrin/presentation/PostListRowSnapshot.h"
#include "Tavrin/ui/postlist/PostListImageCache.h"
#include "Tavrin/ui/postlist/PostListRowLayout.h"

using namespace Tavrin;
using PostListTesting::RecordingImageService;

namespace {

// The title is long enough to wrap at narrow widths, so the width loop below also covers wrapping;
// voteButtons sets the flag the layout reads when it reserves the vote column.
PostListRowSnapshot longRow(bool voteButtons) {
    const auto styles = PostListStyles::of(13, 0);
    PostListRowSnapshot row;
    row.title = StyledText(
        "A title long enough to need several lines in a narrow column, and then some more words",
        styles.title);
    row.subreddit = StyledText("AskHistorians", styles.subreddit);
    row.upvotes = StyledText::icon("arrow-up", styles.subtitle)
                      .append(StyledRun{"12.3K", styles.subtitle, {}});
    row.comments = StyledText("4,567 comments", styles.subtitle);
    row.age = StyledText("7y", styles.subtitle);
    row.votingButtonsVisible = voteButtons;
    return row;
}

// Nothing of a row overlaps: the text column stays clear of the preview and the vote buttons at
// any width, the subtitle line is cut at the column's edge, and the row holds its tallest part.
TEST(PostListRowLayout, PartsStayInTheirColumnsAtEveryWidth) {
    const NamedColors colors = NamedColors::fromResources();
    const NamedImages images = NamedImages::fromResources();
    for (const bool voteButtons : {true, false}) {
        // At 160 the text column is very narrow, so both the title and the subtitle must be
        // wrapped or cut to fit.
        for (const qreal width : {160.0, 320.0, 900.0}) {
            const PostListRowLayout layout(longRow(voteButtons), width, ColorScheme::light, colors,
                                           images);
            const std::string label =
                std::to_string(int(width)) + (voteButtons ? " with votes" : " without");
            const QRectF preview = layout.previewRect();
            // The preview keeps a fixed place at the top left whatever the width: 12 in, 8 down,
            // 70 square, so its right edge is 82 and its bottom is 78.
            EXPECT_EQ(preview, QRectF(12, 8, 70, 70)) << label;
            // The badge sits 6 in from the preview's right edge and 4 up from its bottom, and is
            // 25 by 18: x = 82 - 6 - 25 = 51 and y = 78 - 4 - 18 = 56.
            EXPECT_EQ(layout.badgeRect(), QRectF(82 - 6 - 25, 78 - 4 - 18, 25, 18)) << label;
            EXPECT_GE(layout.textColumn().left(), preview.right() + 8) << label;
            // The text must end 8 before the vote buttons when they are shown, or at the 12 margin
            // otherwise; at width 320 without votes that is 308.
            const qreal textEnd = voteButtons ? layout.upvoteRect().left() - 8 : width - 12;
            // The half-pixel allowance absorbs rounding in the fractional layout.
            EXPECT_LE(layout.textColumn().right(), textEnd + 0.5) << label;
            EXPECT_LE(layout.titleRect().right(), textEnd + 0.5) << label;
            for (auto part : {PostListRowLayout::subreddit, PostListRowLayout::upvotes,
                              PostListRowLayout::comments, PostListRowLayout::age}) {
                EXPECT_LE(layout.subtitleRect(part).right(), layout.textColumn().right() + 0.5)
                    << label << " part " << part;
                // Every subtitle part must start below the title, however many lines the title
                // wraps to.
                EXPECT_GE(layout.subtitleRect(part).top(), layout.titleRect().bottom()) << label;
            }
            // The row's height must cover both the text column and the preview, plus an 8 margin
            // beneath each.
            EXPECT_GE(layout.height(), layout.textColumn().bottom() + 8) << label;
            EXPECT_GE(layout.height(), preview.bottom() + 8) << label;
            if (voteButtons) {
                // The buttons are stacked at the right edge: at width 320 the upvote is at x 288,
                // y 8; the downvote is 28 lower, which leaves an 8 gap under the 20-high upvote.
                EXPECT_EQ(layout.upvoteRect(), QRectF(width - 12 - 20, 8, 20, 20)) << label;
                EXPECT_EQ(layout.downvoteRect(), QRectF(width - 12 - 20, 36, 20, 20)) << label;
            }
        }
    }
    const PostListRowLayout narrow(longRow(true), 200, ColorScheme::light, colors, images);
    const PostListRowLayout wide(longRow(true), 900, ColorScheme::light, colors, images);
    // The same row at 200 and at 900 must give a taller title at 200, which proves the title wraps
    // rather than being cut.
    EXPECT_GT(narrow.titleRect().height(), wide.titleRect().height()) << "the title wraps";
}

// Members are built in declaration order, so the service and the arrival list exist before the
// cache is built with them. Each picture that arrives pushes its post's id onto arrived.
class PostListImageCacheTest : public ::testing::Test {
protected:
    std::shared_ptr<RecordingImageService> service = std::make_shared<RecordingImageService>();
    std::vector<Graph::ObjectID> arrived;
    PostListImageCache cache{service, [this](Graph::ObjectID id) { arrived.push_back(id); }};
    // Two distinct post ids, so a test can tell one row's picture from another's.
    const Graph::ObjectID first{1, 1};
    const Graph::ObjectID second{1, 2};
    const QUrl url{"https://example.com/a.jpg"};
    const QUrl other{"https://example.com/b.jpg"};
};

// The recording service answers at once unless held, so each picture is in the cache as soon as
// request returns.
TEST_F(PostListImageCacheTest, LoadsOncePerAddressAndShowsThePlaceholderForAFailure) {
    cache.request(first, url);
    // A repeated request for the same post and address must not reach the service again.
    cache.request(first, url);
    EXPECT_EQ(service->loadsOf(url), 1u);
    ASSERT_NE(cache.image(first), nullptr);
    // A loaded picture is not a named image, unlike the placeholder.
    EXPECT_FALSE(cache.image(first)->isNamed());
    EXPECT_EQ(arrived, std::vector<Graph::ObjectID>{first});

    // From here on, every load fails; the second post asks for a different address, so this really
    // is a new load.
    service->fail = true;
    cache.request(second, other);
    ASSERT_NE(cache.image(second), nullptr);
    EXPECT_EQ(*cache.image(second), PostListRow::loadFailedPlaceholder());
}

// With hold set, loads stay pending, so cancellation can be seen on the recorded loads.
TEST_F(PostListImageCacheTest, ANewAddressOrLeavingTheWindowCancelsTheLoad) {
    service->hold = true;
    cache.request(first, url);
    // A new address for the same post cancels the first load and starts a second, so the post is
    // still loading.
    cache.request(first, other);
    ASSERT_EQ(service->loads.size(), 2u);
    EXPECT_TRUE(service->loads[0].cancelled) << "the old address's load";
    EXPECT_TRUE(cache.isLoading(first));

    // The loading window is empty and the keeping window holds only the first post, so its pending
    // load is cancelled even though the post is still kept.
    cache.retain({}, {first});
    EXPECT_TRUE(service->loads[1].cancelled) << "a load outside the loading window";
    EXPECT_FALSE(cache.isLoading(first));

    service->hold = false;
    // With hold cleared, the second post's picture arrives at once. It stays while the post is in
    // the keeping window and goes when both windows are empty, which leaves no pictures and no
    // loads.
    cache.request(second, url);
    cache.retain({}, {second});
    EXPECT_NE(cache.image(second), nullptr) << "a picture within the keeping window stays";
    cache.retain({}, {});
    EXPECT_EQ(cache.image(second), nullptr);
    EXPECT_EQ(cache.pictureCount() + cache.loadingCount(), 0u);
}

}  // namespace
