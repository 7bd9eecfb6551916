/*
 * Checks the upvote and downvote toolbar pictures that the main-window and post-detail view models
 * publish. A direction shows the plain picture unless the displayed post is voted that way, in
 * which case it shows a silhouette in the active colour. The VoteImages fixture builds a
 * main-window model over a home/best feed with one shared VoteButtonImages and records both
 * picture streams from construction. Tests change the displayed post, the post's stored vote or
 * the active colour, then inspect the latest recorded picture. Plain pictures are compared by
 * cache key, tinted ones pixel by pixel against the plain shape.
 */
#include <QGuiApplication>
#include <QPalette>

#include "FakeSearchService.h"
#include "Tavrin/presentation/MainWindowViewModel.h"
#include "Tavrin/presentation/NamedColors.h"
#include "Tavrin/presentation/PostDetailWindowViewModel.h"
#include "WindowModelStore.h"
#include "support/EventLoop.h"

using namespace Tavrin;
using namespace WindowModelTesting;

namespace {

// Resolves the role against the current application palette, so the expected colour is the one the
// model would pick under the same palette.
QColor colorOf(ColorRole role) {
    return NamedColors::fromResources().color(role, QGuiApplication::palette());
}

// The picture's shape in one colour: the plain picture's alpha everywhere, the colour wherever
// the picture is opaque.
::testing::AssertionResult isSilhouette(const QImage& image, const QImage& plain,
                                        const QColor& color) {
    // Both pictures are converted to ARGB32 so their source formats don't matter. Alpha may differ
    // by one per pixel to absorb rounding. Only fully opaque pixels (alpha 255) are checked for
    // colour, and rgb() leaves alpha out of that comparison.
    if (image.size() != plain.size()) return ::testing::AssertionFailure() << "another size";
    const QImage shape = plain.convertToFormat(QImage::Format_ARGB32);
    const QImage drawn = image.convertToFormat(QImage::Format_ARGB32);
    int opaque = 0;
    for (int y = 0; y < shape.height(); ++y) {
        for (int x = 0; x < shape.width(); ++x) {
            const QColor want = shape.pixelColor(x, y);
            const QColor got = drawn.pixelColor(x, y);
            if (std::abs(want.alpha() - got.alpha()) > 1)
                return ::testing::AssertionFailure() << "alpha differs at " << x << "," << y;
            if (want.alpha() < 255) continue;
            ++opaque;
            if (got.rgb() != color.rgb())
                return ::testing::AssertionFailure()
                       << "colour " << got.name().toStdString() << " at " << x << "," << y
                       << ", not " << color.name().toStdString();
        }
    }
    // A fully transparent picture would pass every pixel check, so at least one opaque pixel is
    // required.
    if (opaque == 0) return ::testing::AssertionFailure() << "nothing opaque";
    return ::testing::AssertionSuccess();
}

// Equal cache keys mean the same shared pixel data, not merely equal pixels. This proves the model
// hands out the plain picture itself rather than a redrawn copy.
bool isSameImage(const QImage& a, const QImage& b) {
    return a.cacheKey() == b.cacheKey();
}

class VoteImages : public StoreTest {
protected:
    // Takes the first post of the recorded listing, sets its vote in the view context and saves
    // the store so other contexts see it.
    RedditPost storedPost(RedditPost::VoteStatus status) {
        auto post = storedPosts().front();
        post.setVoteStatus(status);
        store->save();
        return post;
    }

    // A vote saved by another context, as the synchronisation service saves it.
    void saveVoteElsewhere(const RedditPost& post, std::optional<bool> vote) {
        // performAndWait runs the block on the background context and blocks until it ends, so the
        // save is complete when this returns. The ASSERT inside the lambda can only leave the
        // lambda, not the test. A false vote reads as a downvote, as the test below expects.
        auto background = container->newBackgroundContext().value();
        background->performAndWait([&] {
            RedditPost(background, post.objectID()).setVoteStatusRawValue(vote);
            ASSERT_TRUE(background->save().ok());
        });
    }

    // One shared instance, so every model's plain pictures carry the same cache keys and
    // isSameImage can match them.
    std::shared_ptr<const VoteButtonImages> images = VoteButtonImages::fromResources();
    GeneralAppearance appearance;
    // Declared before the recorders so the model exists when they subscribe to its outputs.
    MainWindowViewModel model{
        makeFrontpageFeed(FrontpageCategory::home, FrontpageSortOrder::best, view()), appearance,
        std::make_shared<FakeSearchService>(), images};
    // Recording starts at construction, so the first value is the picture shown before any post is
    // displayed.
    Recorded<QImage> up{model.outputs().upvoteToolbarButtonImage()};
    Recorded<QImage> down{model.outputs().downvoteToolbarButtonImage()};
};

// The longer side is exactly twelve device-independent points and neither side exceeds it, so the
// aspect ratio is kept.
TEST_F(VoteImages, PlainPicturesFitTwelvePointsKeepingTheirShape) {
    for (const QImage& plain : {images->plainUp(), images->plainDown()}) {
        const QSizeF points = plain.deviceIndependentSize();
        EXPECT_LE(points.width(), 12.0);
        EXPECT_LE(points.height(), 12.0);
        EXPECT_DOUBLE_EQ(std::max(points.width(), points.height()), 12.0);
    }
}

// Exactly one value each: the model publishes once at start and nothing more while no post is
// displayed.
TEST_F(VoteImages, WithoutAPostBothArePlain) {
    ASSERT_EQ(up.values.size(), 1u);
    ASSERT_EQ(down.values.size(), 1u);
    EXPECT_TRUE(isSameImage(up.last(), images->plainUp()));
    EXPECT_TRUE(isSameImage(down.last(), images->plainDown()));
}

// Up uses systemRed by default; the opposite direction stays the identical plain picture.
TEST_F(VoteImages, AnUpVotedPostShowsATintedUpAndAPlainDown) {
    model.inputs().displayedPostChanged(storedPost(RedditPost::VoteStatus::up));
    EXPECT_TRUE(isSilhouette(up.last(), images->plainUp(), colorOf(ColorRole::systemRed)));
    EXPECT_TRUE(isSameImage(down.last(), images->plainDown()));
}

// Down uses systemIndigo by default.
TEST_F(VoteImages, ADownVotedPostShowsAPlainUpAndATintedDown) {
    model.inputs().displayedPostChanged(storedPost(RedditPost::VoteStatus::down));
    EXPECT_TRUE(isSameImage(up.last(), images->plainUp()));
    EXPECT_TRUE(isSilhouette(down.last(), images->plainDown(), colorOf(ColorRole::systemIndigo)));
}

// Changing only the setting, with the post unchanged, must already re-emit a tinted picture.
TEST_F(VoteImages, ANewActiveColourTintsAgainAtOnce) {
    model.inputs().displayedPostChanged(storedPost(RedditPost::VoteStatus::up));
    appearance.upvoteButtonActiveColor.set(ColorRole::systemGreen);
    EXPECT_TRUE(isSilhouette(up.last(), images->plainUp(), colorOf(ColorRole::systemGreen)));
}

// The vote is saved in another context, so it reaches the view context asynchronously. The test
// spins until the up picture turns plain, then expects the down silhouette.
TEST_F(VoteImages, AVoteSavedElsewhereChangesThePictures) {
    auto post = storedPost(RedditPost::VoteStatus::up);
    model.inputs().displayedPostChanged(post);
    saveVoteElsewhere(post, false);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return isSameImage(up.last(), images->plainUp()); }));
    EXPECT_TRUE(isSilhouette(down.last(), images->plainDown(), colorOf(ColorRole::systemIndigo)));
}

// After switching to the second post, a vote change on the first must produce no new up value,
// even once the view context has processed its pending changes.
TEST_F(VoteImages, AnotherDisplayedPostEndsTheObservationOfTheOneBefore) {
    auto posts = storedPosts();
    ASSERT_GE(posts.size(), 2u);
    model.inputs().displayedPostChanged(posts[0]);
    model.inputs().displayedPostChanged(posts[1]);
    const auto seen = up.values.size();
    posts[0].setVoteStatus(RedditPost::VoteStatus::up);
    view()->processPendingChanges();
    EXPECT_EQ(up.values.size(), seen);
    EXPECT_TRUE(isSameImage(up.last(), images->plainUp()));
}

// A detail window and the main window showing the same neutral post receive the very same plain
// picture object.
TEST_F(VoteImages, EveryWindowSharesThePlainPictures) {
    auto post = storedPost(RedditPost::VoteStatus::neutral);
    PostDetailWindowViewModel window(post, appearance, images);
    Recorded<QImage> windowUp{window.upvoteToolbarButtonImage()};
    model.inputs().displayedPostChanged(post);
    EXPECT_TRUE(isSameImage(windowUp.last(), up.last()));
}

// The detail window observes its own post: its first values reflect the stored downvote, and they
// swap once the vote changes in the view context.
TEST_F(VoteImages, APostWindowFollowsItsPostsVote) {
    auto post = storedPost(RedditPost::VoteStatus::down);
    PostDetailWindowViewModel window(post, appearance, images);
    Recorded<QImage> windowUp{window.upvoteToolbarButtonImage()};
    Recorded<QImage> windowDown{window.downvoteToolbarButtonImage()};
    EXPECT_TRUE(isSameImage(windowUp.last(), images->plainUp()));
    EXPECT_TRUE(
        isSilhouette(windowDown.last(), images->plainDown(), colorOf(ColorRole::systemIndigo)));
    post.setVoteStatus(RedditPost::VoteStatus::up);
    view()->processPendingChanges();
    EXPECT_TRUE(isSilhouette(windowUp.last(), images->plainUp(), colorOf(ColorRole::systemRed)));
    EXPECT_TRUE(isSameImage(windowDown.last(), images->plainDown()));
}

}  // namespace
