/*
 * Tests one row of the post list: its texts, tooltips and menu titles following the record and the
 * list's text-size setting; the preview image with its placeholders, ordering of late loads and
 * cancellation; the content-type indicator for recorded posts; the preview height and voting
 * buttons shared by every row; the vote buttons; and the snapshot agreeing with the streams. Most
 * tests drive the fake image service in images by hand. One uses a real ImageService that asks the
 * fake HTTP service. The indicator test stores recorded listings through the sync service, so
 * posts look as a real sync stores them.
 */
#include "Tavrin/presentation/PostListItemViewModel.h"

#include "Tavrin/presentation/NamedColors.h"
#include "Tavrin/presentation/NamedImages.h"
#include "Tavrin/presentation/PostContentType.h"
#include "Tavrin/sync/FeedRecords.h"
#include "ViewModelFixture.h"

#include <map>
#include <set>

using namespace Tavrin;
using namespace ViewModelTesting;
using ImageSize = PostListAppearance::ImageSize;

namespace {

class PostListItem : public ViewModelTest {
protected:
    // Builds a new model on each call, so a test can make one per record or re-read a changed
    // record.
    PostListItemViewModel model(const RedditPost& post) {
        return PostListItemViewModel(post, images, appearance, texts);
    }

    // The posts of a recorded listing stored through the service, by fullname.
    std::map<std::string, RedditPost> storedRecordedPosts(const std::string& fixture,
                                                          const std::set<std::string>& names) {
        // The matches are collected before storing, because the listing served at /best holds only
        // these children.
        std::vector<std::string> children;
        for (const auto& child : SyncTesting::childrenOf(fixture)) {
            // Matches the name field with or without a space after the colon; a child is pushed
            // once per matching name.
            for (const auto& name : names)
                if (child.find("\"name\": \"" + name + "\"") != std::string::npos ||
                    child.find("\"name\":\"" + name + "\"") != std::string::npos)
                    children.push_back(child);
        }
        // One child per name: a name missing from the fixture, or matched twice, fails here.
        EXPECT_EQ(children.size(), names.size());
        service.on("/best", TestSupport::Reply::json(200, SyncTesting::listing(children, {})));
        // A home feed sorted by best, so loading its first page requests /best.
        auto feed = makeFrontpageFeed(FrontpageCategory::home, FrontpageSortOrder::best, view());
        // The feed is saved before the page is loaded into it.
        store.save();
        EXPECT_TRUE(await(sync->loadNextPage(feed.objectID(), std::nullopt)).ok());
        std::map<std::string, RedditPost> posts;
        for (const auto& id : postsOfFeed(*view(), feed.id())) {
            RedditPost post(view(), id);
            // Keyed by fullname; emplace keeps the first post if a name repeats.
            posts.emplace(post.idRawValue(), post);
        }
        return posts;
    }
};

TEST_F(PostListItem, TextsFollowTheRecordAndThePostListTextSize) {
    auto post = insertPost();
    auto vm = model(post);
    auto title = record(vm.titleText());
    auto subreddit = record(vm.subredditText());
    auto upvotes = record(vm.upvotesText());
    auto comments = record(vm.commentsText());
    auto age = record(vm.ageText());

    ASSERT_EQ(title.count(), 1u);
    // Base sizes at adjustment 0: title 13 points, subreddit and subtitles 12.
    EXPECT_EQ(title.last(),
              StyledText("A title", textStyle(13, FontWeight::medium, ColorRole::text)));
    EXPECT_EQ(subreddit.last(),
              StyledText("pics", textStyle(12, FontWeight::regular, ColorRole::text)));
    const auto subtitle = textStyle(12, FontWeight::regular, ColorRole::secondaryLabel);
    EXPECT_EQ(upvotes.last(), PostTexts::upvotes(12345, subtitle));
    // 12345 upvotes show in the compact form as 12.3K.
    EXPECT_EQ(upvotes.last().plainText(), "12.3K");
    EXPECT_EQ(comments.last().plainText(), "1.2K");
    EXPECT_EQ(age.last(), PostTexts::iconFollowedBy("clock", "2m", subtitle));

    // The slider at 8: titles base + 8, subtitles base + 7; the detail setting changes nothing.
    appearance->postList().textSizeAdjustment.set(8);
    appearance->postDetail().textSizeAdjustment.set(3);
    // Each text emits exactly once more: once for the list setting and nothing for the detail one.
    for (const auto* recorder : {&title, &subreddit, &upvotes, &comments, &age})
        EXPECT_EQ(recorder->count(), 2u);
    // At 8 the title is 13 + 8 = 21 and the subreddit is 20.
    EXPECT_EQ(title.last().paragraphs()[0].runs[0].style.pointSize, 21);
    EXPECT_EQ(subreddit.last().paragraphs()[0].runs[0].style.pointSize, 20);
    for (const auto* recorder : {&upvotes, &comments, &age}) {
        const auto last = recorder->last();  // the loop must not outlive the copy
        for (const auto& run : last.paragraphs()[0].runs) EXPECT_EQ(run.style.pointSize, 20);
    }
    // At -2 the title is 11 and the subreddit 10, both moved by the same amount as at 8.
    appearance->postList().textSizeAdjustment.set(-2);
    EXPECT_EQ(title.last().paragraphs()[0].runs[0].style.pointSize, 11);
    EXPECT_EQ(subreddit.last().paragraphs()[0].runs[0].style.pointSize, 10);

    // Record edits keep the current adjustment: the edited title stays at 11 points.
    post.setTitle("Edited");
    post.setNumberOfUpvotes(999);
    EXPECT_EQ(title.last().plainText(), "Edited");
    EXPECT_EQ(title.last().paragraphs()[0].runs[0].style.pointSize, 11);
    EXPECT_EQ(upvotes.last().plainText(), "999");
}

TEST_F(PostListItem, TooltipsAndMenuTitlesFollowTheRecord) {
    auto post = insertPost();
    auto vm = model(post);
    auto upvotes = record(vm.upvotesToolTip());
    auto comments = record(vm.commentsToolTip());
    auto age = record(vm.ageToolTip());
    auto user = record(vm.goToUserTitle());
    auto subreddit = record(vm.goToSubredditTitle());
    // Tooltips give the full grouped number, while the row text is compact.
    EXPECT_EQ(upvotes.last(), "12,345");
    EXPECT_EQ(comments.last(), "1,234");
    // The fixture's post is 90 seconds old; the tooltip gives its full date and time, while the
    // row shows 2m.
    EXPECT_EQ(age.last(), texts.longDateTime(now - 90));
    EXPECT_EQ(user.last(), "Go to u/someone");
    EXPECT_EQ(subreddit.last(), "Go to r/pics");

    post.setAuthorName("other");
    post.setSubredditName("aww");
    // A million comments still show grouped in full in the tooltip.
    post.setNumberOfComments(1000000);
    EXPECT_EQ(user.last(), "Go to u/other");
    EXPECT_EQ(subreddit.last(), "Go to r/aww");
    EXPECT_EQ(comments.last(), "1,000,000");
}

TEST_F(PostListItem, APostWithoutPreviewShowsTheSelftextPlaceholderWithoutLoading) {
    auto post = insertPost();
    auto preview = record(model(post).previewImage());
    // The self-text placeholder comes at once and no load is started.
    ASSERT_EQ(preview.count(), 1u);
    EXPECT_EQ(preview.last(), PresentedImage::named("selftext-placeholder"));
    EXPECT_EQ(images->calls, 0);
}

TEST_F(PostListItem, APreviewThatFailsToLoadShowsThePlaceholder) {
    // The real image service, asking the fake service, which has no such picture.
    service.on("/preview/missing.png", TestSupport::Reply::json(404, "{}"));
    // A fresh cache folder, so the real service can find no cached picture and must ask the HTTP
    // service.
    QTemporaryDir cache;
    auto real = std::make_shared<ImageService>(ImageCacheSettings{cache.path()});
    auto post = insertPost();
    post.setPreviewImageUrl(service.baseUrl() + "/preview/missing.png");
    auto preview = record(PostListItemViewModel(post, real, appearance, texts).previewImage());
    // The real service answers asynchronously, hence the wait.
    ASSERT_TRUE(preview.waitForCount(1));
    EXPECT_EQ(preview.last(), PresentedImage::named("placeholder"));
    // Waits for any second emission for the same address; none must come.
    TestSupport::spin(50ms);
    EXPECT_EQ(preview.count(), 1u) << "exactly one picture per address";

    // An address that does not read is a failed load, without asking the service.
    post.setPreviewImageUrl("http://exa mple.com/a b.png");
    // Back on the fake service: its call count of 0 shows the unreadable address never reached it.
    auto controlled = record(model(post).previewImage());
    ASSERT_EQ(controlled.count(), 1u);
    EXPECT_EQ(controlled.last(), PresentedImage::named("placeholder"));
    EXPECT_EQ(images->calls, 0);
}

TEST_F(PostListItem, NothingShowsBeforeALoadAndALateEarlierLoadIsStillApplied) {
    auto post = insertPost();
    post.setPreviewImageUrl("https://example.com/first.png");
    auto preview = record(model(post).previewImage());
    // While an address loads nothing is emitted.
    EXPECT_EQ(preview.count(), 0u) << "the view keeps what it had while loading";
    ASSERT_EQ(images->started.size(), 1u);
    EXPECT_EQ(images->started[0].url, QUrl("https://example.com/first.png"));

    post.setPreviewImageUrl("https://example.com/second.png");
    // A new address starts a second load alongside the first.
    ASSERT_EQ(images->started.size(), 2u);
    EXPECT_FALSE(images->started[0].emitter.isCancelled()) << "earlier loads are not cancelled";

    const QImage second = filledImage(Qt::blue);
    const QImage first = filledImage(Qt::red);
    // Results are applied in the order they complete, so the first address, finishing last, is
    // what the row ends with.
    images->started[1].emitter.succeed(second);
    images->started[0].emitter.succeed(first);
    ASSERT_EQ(preview.count(), 2u);
    EXPECT_EQ(preview.values()[0], PresentedImage::loaded(second));
    EXPECT_EQ(preview.values()[1], PresentedImage::loaded(first));

    // A failure of a later address is the placeholder; removing the address, the self-text one.
    post.setPreviewImageUrl("https://example.com/third.png");
    images->started[2].emitter.fail(ImageError::network("Connection refused"));
    // Removing the address emits the self-text placeholder at once, making four values in all.
    post.setPreviewImageUrl(std::nullopt);
    ASSERT_EQ(preview.count(), 4u);
    EXPECT_EQ(preview.values()[2], PresentedImage::named("placeholder"));
    EXPECT_EQ(preview.values()[3], PresentedImage::named("selftext-placeholder"));
}

TEST_F(PostListItem, EndingTheSubscriptionCancelsLoadsStillRunning) {
    auto post = insertPost();
    post.setPreviewImageUrl("https://example.com/first.png");
    {
        // The recorder, and with it the subscription, ends at the closing brace.
        auto preview = record(model(post).previewImage());
        ASSERT_EQ(images->started.size(), 1u);
    }
    // Ending the subscription cancels the load that had not finished.
    EXPECT_TRUE(images->started[0].emitter.isCancelled());
}

TEST_F(PostListItem, IndicatorsTellTheContentType) {
    // Recorded posts stored through the service: a gallery, a hosted video, an image, an
    // outside article and a self post with text.
    auto posts =
        storedRecordedPosts("listing-best-01.json", {"t3_hl8xh6", "t3_hl9hgk", "t3_hl4253"});
    auto more = storedRecordedPosts("listing-all-new-01.json", {"t3_kzj65d", "t3_kzj68i"});
    posts.insert(more.begin(), more.end());
    struct Case {
        const char* name;
        ContentType::Case type;
        std::optional<PresentedImage> indicator;
    };
    const Case cases[] = {
        {"t3_kzj65d", ContentType::Case::gallery,
         PresentedImage::named("gallery-columns", ColorRole::text)},
        {"t3_hl8xh6", ContentType::Case::video,
         PresentedImage::named("video-play", ColorRole::white)},
        {"t3_hl4253", ContentType::Case::link,
         PresentedImage::named("browser-small", ColorRole::text)},
        {"t3_hl9hgk", ContentType::Case::image, std::nullopt},
        {"t3_kzj68i", ContentType::Case::text, std::nullopt},
    };
    for (const Case& c : cases) {
        // Names the post in any failure inside this iteration.
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(posts.count(c.name));
        const RedditPost& post = posts.at(c.name);
        // Precondition: the post is classified as expected, so an indicator mismatch points at the
        // indicator and not the fixture.
        ASSERT_EQ(currentContentType(post).kind(), c.type);
        auto indicator = record(model(post).postTypeIndicator());
        ASSERT_EQ(indicator.count(), 1u);
        // Only galleries, videos and links get an indicator; images and text posts get none.
        EXPECT_EQ(indicator.last(), c.indicator);
        // The snapshot, read without subscribing, gives the same indicator.
        EXPECT_EQ(model(post).snapshot().postTypeIndicator, c.indicator);
    }
    // The white silhouette is white whatever the scheme.
    const QImage drawn =
        PresentedImage::named("video-play", ColorRole::white)
            .draw(NamedImages::fromResources(), NamedColors::fromResources(), ColorScheme::dark);
    bool sawWhite = false;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const QColor pixel = drawn.pixelColor(x, y);
            // Transparent pixels are skipped; every visible pixel must be pure white.
            if (pixel.alpha() == 0) continue;
            EXPECT_EQ(pixel.rgb(), qRgb(255, 255, 255));
            sawWhite = true;
        }
    // Ensures the image had visible pixels, so the loop did not pass on nothing.
    EXPECT_TRUE(sawWhite);
}

TEST_F(PostListItem, PreviewSizeAndVotingButtonsFollowTheSettingsInEveryRow) {
    auto first = model(insertPost());
    auto second = model(insertPost());
    auto heights = record(first.previewImageHeight());
    auto otherHeights = record(second.previewImageHeight());
    auto visible = record(first.votingButtonsVisible());
    auto otherVisible = record(second.votingButtonsVisible());
    // Default settings: a preview 70 high and voting buttons shown.
    EXPECT_EQ(heights.last(), 70);
    EXPECT_TRUE(visible.last());

    appearance->postList().previewImageSize.set(ImageSize::large);
    appearance->postList().displayVotingButtons.set(false);
    // One change of the shared settings reaches both rows: large is 140 high and small 40.
    EXPECT_EQ(heights.last(), 140);
    EXPECT_EQ(otherHeights.last(), 140);
    EXPECT_FALSE(visible.last());
    EXPECT_FALSE(otherVisible.last());
    appearance->postList().previewImageSize.set(ImageSize::small);
    appearance->postList().displayVotingButtons.set(true);
    EXPECT_EQ(heights.last(), 40);
    EXPECT_TRUE(otherVisible.last());
}

TEST_F(PostListItem, VoteButtonsShowTheStoredVote) {
    auto post = insertPost();
    auto buttons = record(model(post).voteButtons());
    // The pair is up then down; neutral, like the default, sets neither.
    EXPECT_EQ(buttons.last(), (VoteButtonsState{false, false}));
    post.setVoteStatus(RedditPost::VoteStatus::up);
    EXPECT_EQ(buttons.last(), (VoteButtonsState{true, false}));
    post.setVoteStatus(RedditPost::VoteStatus::down);
    EXPECT_EQ(buttons.last(), (VoteButtonsState{false, true}));
    post.setVoteStatus(RedditPost::VoteStatus::neutral);
    EXPECT_EQ(buttons.last(), (VoteButtonsState{false, false}));
}

TEST_F(PostListItem, TheSnapshotHoldsWhatTheStreamsShowNow) {
    auto post = insertPost();
    post.setVoteStatus(RedditPost::VoteStatus::down);
    post.setPreviewImageUrl("https://example.com/preview.png");
    // Settings are changed before the model is built, so the snapshot must read them at once.
    appearance->postList().textSizeAdjustment.set(3);
    appearance->postList().previewImageSize.set(ImageSize::large);
    appearance->postList().displayVotingButtons.set(false);
    auto vm = model(post);

    const PostListRowSnapshot row = vm.snapshot();
    EXPECT_EQ(row.objectId, post.objectID());
    EXPECT_EQ(row.title, record(vm.titleText()).last());
    EXPECT_EQ(row.subreddit, record(vm.subredditText()).last());
    EXPECT_EQ(row.upvotes, record(vm.upvotesText()).last());
    EXPECT_EQ(row.comments, record(vm.commentsText()).last());
    EXPECT_EQ(row.age, record(vm.ageText()).last());
    EXPECT_EQ(row.upvotesToolTip, record(vm.upvotesToolTip()).last());
    EXPECT_EQ(row.commentsToolTip, record(vm.commentsToolTip()).last());
    EXPECT_EQ(row.ageToolTip, record(vm.ageToolTip()).last());
    EXPECT_EQ(row.goToUserTitle, record(vm.goToUserTitle()).last());
    EXPECT_EQ(row.goToSubredditTitle, record(vm.goToSubredditTitle()).last());
    EXPECT_EQ(row.postTypeIndicator, record(vm.postTypeIndicator()).last());
    EXPECT_EQ(row.previewImageHeight, record(vm.previewImageHeight()).last());
    EXPECT_EQ(row.votingButtonsVisible, record(vm.votingButtonsVisible()).last());
    EXPECT_EQ(row.voteButtons, record(vm.voteButtons()).last());
    // The address is reported while its load is pending, and initialPreview stays empty until it
    // finishes.
    EXPECT_EQ(row.previewImageUrl, QUrl("https://example.com/preview.png"));
    EXPECT_EQ(row.initialPreview, std::nullopt);
    // At adjustment 3 the title is 13 + 3 = 16 points.
    EXPECT_EQ(row.title.paragraphs()[0].runs[0].style.pointSize, 16);

    post.setPreviewImageUrl(std::nullopt);
    // Without an address the snapshot's first preview is the self-text placeholder, and there is
    // nothing to load.
    EXPECT_EQ(vm.snapshot().initialPreview, PresentedImage::named("selftext-placeholder"));
    EXPECT_EQ(vm.snapshot().previewImageUrl, std::nullopt);
}

}  // namespace
