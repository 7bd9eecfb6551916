/*
 * Checks how a post fetched from the service becomes a stored record and reads back: which preview
 * image address is chosen, which gallery items and vote states are kept, and how the media field
 * is written as JSON and read again. Helpers build Link values by hand with preview renditions or
 * gallery metadata, and the fixture's stored helper inserts a post on the view context and fills
 * it through updatePost. Media is also checked end to end: a fixture page is loaded through the
 * sync service, and each stored post is compared with the link it came from.
 */
#include <QTemporaryDir>

#include "SyncFixture.h"
#include "Tavrin/sync/FeedRecords.h"
#include "Tavrin/sync/PostRecords.h"
#include "Tavrin/sync/RedditPostMedia.h"

using namespace Tavrin;
using namespace SyncTesting;
using Threadwork::Link;
using Threadwork::ThingId;

namespace {

Basalt::SafeURL address(const std::string& text) {
    return Basalt::SafeURL(QString::fromStdString(text));
}

// Each rendition is half as tall as it is wide, and its address ends in its width, so the chosen
// address names the width picked.
Threadwork::Preview previewOfWidths(const std::vector<std::int64_t>& widths) {
    Threadwork::Preview::PreviewImageWithVariants image;
    for (auto width : widths)
        image.resolutions.push_back(
            {width, width / 2, address("https://p.test/" + std::to_string(width))});
    Threadwork::Preview preview;
    preview.images.push_back(image);
    return preview;
}

// Square renditions x by x with addresses ending in x, and a 4000 × 3000 source whose address ends
// in full.
Threadwork::MediaMetadataItem galleryImage(const std::string& id,
                                           std::vector<std::int64_t> widths) {
    Threadwork::ItemImage image;
    image.id = id;
    for (auto x : widths)
        image.p.push_back({address("https://g.test/" + id + "/" + std::to_string(x)), x, x});
    image.s = {address("https://g.test/" + id + "/full"), 4000, 3000};
    return {image};
}

// Gallery entries are numbered by their position in the list, and the metadata is keyed by id.
Link galleryLink(std::vector<std::pair<std::string, Threadwork::MediaMetadataItem>> entries) {
    Link link;
    link.gallery_data.emplace();
    link.media_metadata.emplace();
    for (auto& [id, item] : entries) {
        link.gallery_data->items.push_back({std::int64_t(link.gallery_data->items.size()), id});
        link.media_metadata->emplace(id, std::move(item));
    }
    return link;
}

// For example {960, 108, 640, 216} sorts to 108, 216, 640, 960, and 640 is the first at least 350
// wide; {108, 216, 320} has none that wide, so the widest, 320, is taken.
TEST(PreviewChoice, TheFirstRenditionAtLeast350WideElseTheWidest) {
    struct Case {
        std::vector<std::int64_t> widths;
        std::optional<std::string> chosen;
    };
    const std::vector<Case> cases{
        {{108, 216, 320, 640, 960}, "https://p.test/640"},
        {{960, 108, 640, 216}, "https://p.test/640"},  // ordered by width first
        {{108, 216, 320}, "https://p.test/320"},
        {{350}, "https://p.test/350"},
        {{349, 351}, "https://p.test/351"},
    };
    for (const auto& c : cases) {
        Link link;
        link.preview = previewOfWidths(c.widths);
        EXPECT_EQ(choosePreviewImage(link), c.chosen) << c.widths.size();
    }
}

// A marker thumbnail is no address, so the gallery's first image is used instead: 640 when
// present, else its widest, 320.
TEST(PreviewChoice, ThumbnailThenGalleryWhenThereIsNoRendition) {
    Link thumbnailed;
    thumbnailed.preview = previewOfWidths({});  // an image without renditions chooses nothing
    thumbnailed.thumbnail = Threadwork::ThumbnailURL::link(address("https://t.test/thumb.jpg"));
    EXPECT_EQ(choosePreviewImage(thumbnailed), "https://t.test/thumb.jpg");

    auto gallery = galleryLink({{"a", galleryImage("a", {108, 320, 640})}});
    gallery.thumbnail = Threadwork::ThumbnailURL::marker(Threadwork::ThumbnailURL::Case::self);
    EXPECT_EQ(choosePreviewImage(gallery), "https://g.test/a/640");
    EXPECT_EQ(choosePreviewImage(galleryLink({{"a", galleryImage("a", {108, 320})}})),
              "https://g.test/a/320");
    EXPECT_EQ(choosePreviewImage(Link{}), std::nullopt);
}

class PostRecords : public SyncTest {
protected:
    RedditPost stored(const Link& link) {
        auto post = insertRecord<RedditPost>(view());
        updatePost(post, link);
        return post;
    }
};

// The animated item b has no image and is skipped; c keeps index 2 rather than being renumbered to
// 1.
TEST_F(PostRecords, GalleryItemsSkipWhatIsNotAnImageAndKeepTheirPositions) {
    Threadwork::ItemAnimatedImage animated;
    animated.id = "b";
    auto post = stored(galleryLink(
        {{"a", galleryImage("a", {108})}, {"b", {animated}}, {"c", galleryImage("c", {108})}}));
    auto items = post.galleryItems();
    // Sorted by index, because the order galleryItems returns is not relied on.
    std::sort(items.begin(), items.end(), [](auto& x, auto& y) { return x.index() < y.index(); });
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].index(), 0);
    // The address and size come from the source image, not from any rendition.
    EXPECT_EQ(items[0].url(), "https://g.test/a/full");
    EXPECT_EQ(items[0].width(), 4000);
    EXPECT_EQ(items[0].height(), 3000);
    EXPECT_EQ(items[1].index(), 2);
}

TEST_F(PostRecords, TheFieldsAsTheListShowsThem) {
    Link link;
    link.name = *ThingId::fromRawValue("t3_abc");
    link.ups = 10;
    link.score = 7;
    // An empty self text is stored as none, while a non-empty one is kept.
    link.selftext = "";
    auto post = stored(link);
    EXPECT_EQ(post.numberOfUpvotes(), 10);
    EXPECT_EQ(post.selftext(), std::nullopt);
    EXPECT_EQ(post.idRawValue(), "t3_abc");

    struct Likes {
        std::optional<bool> likes;
        RedditPost::VoteStatus status;
    };
    // The raw vote value is stored as it came (true, false or none), and reads as up, down or
    // neutral.
    for (const auto& c :
         {Likes{true, RedditPost::VoteStatus::up}, Likes{false, RedditPost::VoteStatus::down},
          Likes{std::nullopt, RedditPost::VoteStatus::neutral}}) {
        link.likes = c.likes;
        link.selftext = "body";
        auto voted = stored(link);
        EXPECT_EQ(voted.voteStatusRawValue(), c.likes);
        EXPECT_EQ(voted.voteStatus(), c.status);
        EXPECT_EQ(voted.selftext(), "body");
    }
}

TEST_F(PostRecords, APostWithoutMediaStoresNullAndReadsNone) {
    // A post without media stores the JSON text null; reading it gives none and prints the marker
    // line to standard output, which is captured and checked.
    auto post = stored(Link{});
    EXPECT_EQ(post.mediaRawValue(), QByteArray("null"));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(media(post).has_value());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "#####\n");
}

// Both kinds of media, from a real page through the service: stored as {"type", "value"} and
// read back equal.
TEST_F(PostRecords, RecordedMediaReadsBackEqual) {
    service.on("/best", TestSupport::Reply::fixture("listing-best-02.json"));
    auto feed = makeFrontpageFeed(FrontpageCategory::home, FrontpageSortOrder::best, view());
    store.save();
    ASSERT_TRUE(await(sync->loadNextPage(feed.objectID(), std::nullopt)).ok());
    // The same fixture decoded here on its own, to compare each stored post with the link it came
    // from.
    auto listing =
        Basalt::decode<Threadwork::Listing<Link>>(TestSupport::fixture("listing-best-02.json"));
    ASSERT_TRUE(listing.ok());
    const auto links = Threadwork::extractElements(std::move(listing->data.children));
    int checked = 0;
    for (const auto& id : postsOfFeed(*view(), feed.id())) {
        RedditPost post(view(), id);
        // The link is found by its id, so every stored post must come from this fixture.
        const auto& link = *std::find_if(links.begin(), links.end(), [&](const Link& l) {
            return l.name.rawValue() == post.idRawValue();
        });
        // Links without media are skipped; the fixture holds five that have it.
        if (!link.media) continue;
        auto read = media(post);
        ASSERT_TRUE(read.has_value()) << post.idRawValue();
        // Both sides are compared as encoded JSON text, of the video or the oembed part, whichever
        // the media holds.
        EXPECT_EQ(Basalt::encode(read->media.redditVideo() ? read->media.redditVideo()->encode()
                                                           : read->media.oembed()->encode()),
                  Basalt::encode(link.media->redditVideo() ? link.media->redditVideo()->encode()
                                                           : link.media->oembed()->encode()));
        auto stored = Basalt::readJSON(post.mediaRawValue()->toStdString());
        EXPECT_EQ(*stored->asObject()->find("type")->asString(),
                  link.media->redditVideo() ? "reddit_video" : "oembed");
        ++checked;
    }
    EXPECT_EQ(checked, 5);
}

TEST_F(PostRecords, AMediaOfUnknownKindIsStoredEmptyAndNoLongerReads) {
    auto post = insertRecord<RedditPost>(view());
    // A kind the encoder does not know is stored as an empty JSON object, and reading it fails
    // like a missing media, marker included.
    setMedia(post, RedditPostMedia{{Threadwork::Media::Unknown{"gif"}}});
    EXPECT_EQ(post.mediaRawValue(), QByteArray("{}"));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(media(post).has_value());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "#####\n");
    // A null raw value also reads as no media.
    post.setMediaRawValue(std::nullopt);
    EXPECT_FALSE(media(post).has_value());
}

}  // namespace
