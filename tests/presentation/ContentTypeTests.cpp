/*
 * Checks how stored posts are classified into a `ContentType` of text, link, image, video or
 * gallery. Recorded listing children are found in fixture files by their name, sometimes edited
 * with `withData` or by text replacement, and stored as one page of the home feed through the sync
 * service. They are then read back as `RedditPost` records. Expected values are built from each
 * link's own decoded fields, so the cases check the rules that choose a case rather than fixed
 * addresses. The content type stream is recorded as well, to check that it emits the new type on
 * each observed change and nothing on a repeat.
 */
#include <map>
#include <ostream>

#include "Tavrin/presentation/PostContentType.h"
#include "Tavrin/sync/FeedRecords.h"
#include "Tavrin/sync/LinkUrlKind.h"
#include "Tavrin/sync/RedditPostMedia.h"
#include "sync/SyncFixture.h"

namespace Tavrin {
// Lets gtest print a `ContentType` by its description in failure messages; it is found by
// argument-dependent lookup, so it has to sit in namespace Tavrin.
void PrintTo(const ContentType& value, std::ostream* out) {
    *out << value.description();
}
}  // namespace Tavrin

using namespace Tavrin;
using namespace SyncTesting;
using Threadwork::Link;

namespace {

// A recorded post, as the listing child it was.
std::string recordedPost(const std::string& fixture, const std::string& name) {
    // Each child's data object and name are dereferenced unchecked, so every child in the fixture
    // must have object data with a string name.
    for (const auto& child : childrenOf(fixture)) {
        auto json = Basalt::readJSON(child);
        if (*json->asObject()->find("data")->asObject()->find("name")->asString() == name)
            return child;
    }
    // A missing name is a nonfatal failure, and the empty string it returns makes later lookups
    // fail too.
    ADD_FAILURE() << name << " is not in " << fixture;
    return {};
}

// The recorded post with members of its data replaced.
std::string withData(const std::string& child,
                     const std::vector<std::pair<std::string, Basalt::JSON>>& members) {
    auto json = Basalt::readJSON(child);
    Basalt::JSON::Object thing = *json->asObject();
    Basalt::JSON::Object data = *thing.find("data")->asObject();
    // Each listed member replaces the recorded one of that key, so for example {"url", ""} blanks
    // the address and {"media", nullptr} sets media to null.
    for (const auto& [key, value] : members) data.set(key, value);
    thing.set("data", Basalt::JSON(std::move(data)));
    return Basalt::writeJSON(Basalt::JSON(std::move(thing)));
}

Link linkOf(const std::string& child) {
    auto json = Basalt::readJSON(child);
    const auto* data = json->asObject()->find("data");
    // Only the data object is decoded as a `Link`, by writing it back to JSON text first.
    auto link = Basalt::decode<Link>(Basalt::writeJSON(*data));
    EXPECT_TRUE(link.ok());
    return std::move(link).value();
}

QUrl address(const std::string& text) {
    return QUrl(QString::fromStdString(text));
}

// What the recorded link's fields say, worked out here from the link itself.
QUrl urlOf(const Link& link) {
    // The link's address is dereferenced unchecked, so it must parse.
    return *link.url.url();
}

ContentType hostedVideoOf(const Link& link) {
    const auto& video = *link.media->redditVideo();
    // A hosted video pairs its playlist address `hls_url` and its width by height size with the
    // post's own address.
    return ContentType::video(
        {VideoContent::RedditVideo{*video.hls_url.url(),
                                   QSizeF(double(video.width), double(video.height))},
         urlOf(link)});
}

ContentType youtubeVideoOf(const Link& link) {
    return ContentType::video({VideoContent::Youtube{urlOf(link)}, urlOf(link)});
}

// The gallery's source images in the order its items were recorded.
std::vector<QUrl> galleryImagesOf(const Link& link) {
    std::vector<QUrl> urls;
    for (const auto& item : link.gallery_data->items) {
        // Items follow the order of `gallery_data`; entries whose metadata is not an `ItemImage`
        // are skipped, so the list can be shorter than the items, as with three of six in the
        // recorded gallery.
        const auto& entry = link.media_metadata->at(item.media_id);
        if (const auto* image = std::get_if<Threadwork::ItemImage>(&entry.value))
            urls.push_back(*image->s.u.url());
    }
    return urls;
}

class ContentTypes : public SyncTest {
protected:
    // Stores the posts through the service as a feed's first page; the records of the view
    // context by fullname.
    std::map<std::string, RedditPost> stored(const std::vector<std::string>& children) {
        // These children are served as the reply to "/best", which the home feed sorted by best
        // requests when it loads its first page.
        service.on("/best", TestSupport::Reply::json(200, listing(children, std::nullopt)));
        auto feed = makeFrontpageFeed(FrontpageCategory::home, FrontpageSortOrder::best, view());
        store.save();
        auto loaded = await(sync->loadNextPage(feed.objectID(), std::nullopt));
        EXPECT_TRUE(loaded.ok());
        std::map<std::string, RedditPost> posts;
        for (const auto& id : postsOfFeed(*view(), feed.id())) {
            RedditPost post(view(), id);
            // Keyed by `idRawValue`; the size check below catches any child that did not end up as
            // a stored post.
            posts.emplace(post.idRawValue(), post);
        }
        EXPECT_EQ(posts.size(), children.size()) << "a post did not decode";
        return posts;
    }

    RedditPost storedPost(const std::string& child) {
        auto posts = stored({child});
        // A single child gives a single post, so the first entry is the one.
        return posts.begin()->second;
    }

    // The values the post's stream has delivered so far.
    struct Recording {
        std::vector<ContentType> values;
        Basalt::Cancellable subscription;
    };
    std::unique_ptr<Recording> record(const RedditPost& post) {
        auto recording = std::make_unique<Recording>();
        recording->subscription = contentType(post).subscribe(
            [values = &recording->values](const ContentType& v) { values->push_back(v); });
        return recording;
    }
};

TEST_F(ContentTypes, RecordedPostsTakeTheirTypeFromTextGalleryAndAddress) {
    const auto gallery = recordedPost("listing-all-new-01.json", "t3_kzj65d");
    const auto hostedVideo = recordedPost("listing-best-01.json", "t3_hl8xh6");
    const auto anotherHostedVideo = recordedPost("listing-best-01.json", "t3_hl7nd5");
    const auto hostedCrosspost = recordedPost("listing-best-01.json", "t3_hl5zwp");
    const auto watchPage = recordedPost("listing-all-new-01.json", "t3_kzj687");
    const auto anotherWatchPage = recordedPost("listing-all-new-01.json", "t3_kzj65j");
    const auto youtubePlaylist = recordedPost("listing-best-01.json", "t3_hl7ha8");
    const auto yetAnotherWatchPage = recordedPost("listing-domain-hot-01.json", "t3_hl6h9b");
    const auto shortLink = recordedPost("listing-all-new-01.json", "t3_kzj68e");
    const auto image = recordedPost("listing-best-01.json", "t3_hl9hgk");
    const auto imgurAnimation = recordedPost("listing-best-01.json", "t3_hl3oin");
    const auto textAndImage = recordedPost("listing-frontpage-01.json", "t3_184gcpq");
    const auto article = recordedPost("listing-best-01.json", "t3_hl4253");
    const auto anotherArticle = recordedPost("listing-all-new-01.json", "t3_kzj67t");
    const auto otherPost = recordedPost("listing-all-new-01.json", "t3_kzj65g");
    const auto emptySelfPost = recordedPost("listing-all-new-01.json", "t3_kzj683");
    const auto anotherEmptySelfPost = recordedPost("listing-all-new-01.json", "t3_kzj66q");
    const auto selfPost = recordedPost("listing-all-new-01.json", "t3_kzj68i");
    const auto yetAnotherSelfPost = recordedPost("listing-all-new-01.json", "t3_kzj65t");

    // Playlist address that does not parse; embed removed; trailing "/" removed; hint "self"
    // on an outside link; no address at all.
    const Link anotherVideoLink = linkOf(anotherHostedVideo);
    // A copy of the raw child with every quoted occurrence of the playlist address replaced by an
    // empty string, so the playlist address no longer parses.
    std::string noPlaylist = anotherHostedVideo;
    const std::string hls =
        "\"" + anotherVideoLink.media->redditVideo()->hls_url.rawValue().toStdString() + "\"";
    for (auto at = noPlaylist.find(hls); at != std::string::npos; at = noPlaylist.find(hls))
        noPlaylist.replace(at, hls.size(), "\"\"");
    const auto noEmbed = withData(anotherWatchPage, {{"media", nullptr}});
    // The self post's own address ends in '/'; the case with the slash dropped checks that it
    // still counts as linking to itself.
    std::string selfUrl = urlOf(linkOf(anotherEmptySelfPost)).toString().toStdString();
    ASSERT_EQ(selfUrl.back(), '/');
    selfUrl.pop_back();
    const auto withoutSlash = withData(anotherEmptySelfPost, {{"url", selfUrl}});
    const auto hintedSelf = withData(anotherArticle, {{"post_hint", "self"}});
    // An empty address gives the text "<internal error>" rather than a link.
    const auto noAddress = withData(yetAnotherSelfPost, {{"url", ""}});
    const auto channelPage =
        withData(yetAnotherWatchPage, {{"url", "https://www.youtube.com/channel/UC0a1b2c3d"}});

    struct Case {
        const char* what;
        // Holds the child by reference to the strings above, which outlive the cases.
        const std::string& child;
        ContentType expected;
    };
    const std::vector<Case> cases{
        {"gallery, in gallery order", gallery,
         ContentType::gallery(galleryImagesOf(linkOf(gallery)))},
        {"hosted video with its playlist", hostedVideo, hostedVideoOf(linkOf(hostedVideo))},
        {"hosted video whose playlist address does not parse", noPlaylist,
         ContentType::link(urlOf(anotherVideoLink))},
        {"crosspost of a hosted video, without media", hostedCrosspost,
         ContentType::link(urlOf(linkOf(hostedCrosspost)))},
        {"YouTube watch page with its embed", watchPage, youtubeVideoOf(linkOf(watchPage))},
        {"YouTube watch page without an embed", noEmbed, ContentType::link(urlOf(linkOf(noEmbed)))},
        {"YouTube playlist page, with an embed", youtubePlaylist,
         ContentType::link(urlOf(linkOf(youtubePlaylist)))},
        {"YouTube channel page, with an embed", channelPage,
         ContentType::link(address("https://www.youtube.com/channel/UC0a1b2c3d"))},
        {"YouTube short link with its embed", shortLink, youtubeVideoOf(linkOf(shortLink))},
        {"image", image, ContentType::image(urlOf(linkOf(image)))},
        {"image host decides over the hint 'link'", imgurAnimation,
         ContentType::image(urlOf(linkOf(imgurAnimation)))},
        {"text wins over an image address", textAndImage,
         ContentType::text(linkOf(textAndImage).selftext)},
        {"outside article", article, ContentType::link(urlOf(linkOf(article)))},
        {"hint 'self' without text", hintedSelf, ContentType::text("")},
        {"link to another post", otherPost, ContentType::link(urlOf(linkOf(otherPost)))},
        {"self post linking to itself", emptySelfPost, ContentType::text("")},
        {"self post linking to itself without the trailing '/'", withoutSlash,
         ContentType::text("")},
        {"self post with text", selfPost, ContentType::text(linkOf(selfPost).selftext)},
        {"no address", noAddress, ContentType::text("<internal error>")},
    };
    std::vector<std::string> children;
    for (const auto& c : cases) children.push_back(c.child);
    // All cases are stored together as one page, then each is looked up by its link's name.
    auto posts = stored(children);
    for (const auto& c : cases) {
        const auto& post = posts.at(linkOf(c.child).name.rawValue());
        EXPECT_EQ(currentContentType(post), c.expected) << c.what;
    }
    // This confirms the text-and-image post really has both text and an image address, so the text
    // case wins over a real image.
    EXPECT_FALSE(linkOf(textAndImage).selftext.empty());
    EXPECT_EQ(classifyLinkUrl(urlOf(linkOf(textAndImage)))->kind, LinkUrlKind::Case::image);
    // Three of its six entries failed on the service: their positions stay unused.
    EXPECT_EQ(galleryImagesOf(linkOf(gallery)).size(), 3u);
}

TEST_F(ContentTypes, GalleryItemsComeOutInIndexOrderWhateverTheirStoredOrder) {
    const auto child = recordedPost("listing-all-new-01.json", "t3_kzj65d");
    auto post = storedPost(child);
    auto recorded = galleryImagesOf(linkOf(child));
    // The last recorded image first: the relationship keeps insertion order, the indexes say
    // otherwise.
    auto items = post.galleryItems();
    // Reverses the indexes: with n items index i becomes n-1-i, so three items 0, 1, 2 become 2,
    // 1, 0 and ordering by index puts the last recorded image first.
    for (auto& item : items) item.setIndex(int(items.size()) - 1 - item.index());
    store.save();
    ASSERT_TRUE(stops.empty());
    std::reverse(recorded.begin(), recorded.end());
    EXPECT_EQ(currentContentType(post), ContentType::gallery(recorded));
    // A fresh subscription delivers the current value at once, already in index order.
    EXPECT_EQ(record(post)->values, std::vector{ContentType::gallery(recorded)});
}

// Each of the six observed properties, changed in turn on one record; a repeat is dropped.
TEST_F(ContentTypes, EveryObservedChangeGivesTheNewTypeAtOnceAndARepeatNothing) {
    const auto selfChild = recordedPost("listing-all-new-01.json", "t3_kzj683");
    const auto videoChild = recordedPost("listing-best-01.json", "t3_hl8xh6");
    auto posts = stored({selfChild, videoChild});
    auto post = posts.at("t3_kzj683");
    // The hosted video's media is borrowed to be set on the self post later.
    const auto video = media(posts.at("t3_hl8xh6"));
    ASSERT_TRUE(video.has_value());
    const QUrl ownPage = urlOf(linkOf(selfChild));

    auto recording = record(post);
    // The first value arrives on subscription: the empty self post linking to its own page is
    // text("").
    std::vector<ContentType> expected{ContentType::text("")};
    EXPECT_EQ(recording->values, expected);

    // Applies the change, then expects exactly one more value when next is given and none when it
    // is nullopt.
    auto step = [&](const char* what, const std::function<void()>& change,
                    std::optional<ContentType> next) {
        change();
        if (next) expected.push_back(*next);
        EXPECT_EQ(recording->values, expected) << what;
    };
    step(
        "permalink elsewhere", [&] { post.setPermalink("/r/other/comments/zz9/elsewhere/"); },
        ContentType::link(ownPage));
    step(
        "image address", [&] { post.setUrl("https://i.redd.it/abc.jpg"); },
        ContentType::image(address("https://i.redd.it/abc.jpg")));
    step(
        "video address, no media", [&] { post.setUrl("https://v.redd.it/abc"); },
        ContentType::link(address("https://v.redd.it/abc")));
    const auto& hosted = *video->media.redditVideo();
    step(
        "hosted video media", [&] { setMedia(post, video); },
        ContentType::video(
            {VideoContent::RedditVideo{*hosted.hls_url.url(),
                                       QSizeF(double(hosted.width), double(hosted.height))},
             address("https://v.redd.it/abc")}));
    step(
        "media that does not read", [&] { post.setMediaRawValue(QByteArray("{\"type\": 7}")); },
        ContentType::link(address("https://v.redd.it/abc")));
    step(
        "hint 'self'", [&] { post.setPostHint(Threadwork::PostHint::Case::self); },
        ContentType::text(""));
    step(
        "a gallery item",
        [&] {
            auto item = insertRecord<RedditGalleryItem>(view());
            item.setIndex(0);
            item.setUrl("https://i.redd.it/g0.jpg");
            post.addGalleryItem(item);
        },
        ContentType::gallery({address("https://i.redd.it/g0.jpg")}));
    step(
        "text", [&] { post.setSelftext("Body"); }, ContentType::text("Body"));
    step(
        "the same text again", [&] { post.setSelftext("Body"); }, std::nullopt);
    step(
        "another gallery item: the text still wins",
        [&] {
            auto item = insertRecord<RedditGalleryItem>(view());
            item.setIndex(1);
            item.setUrl("https://i.redd.it/g1.jpg");
            post.addGalleryItem(item);
        },
        std::nullopt);
    step(
        "text removed", [&] { post.setSelftext(std::nullopt); },
        ContentType::gallery(
            {address("https://i.redd.it/g0.jpg"), address("https://i.redd.it/g1.jpg")}));

    recording->subscription.cancel();
    // After cancelling, further changes are not recorded.
    post.setSelftext("After");
    EXPECT_EQ(recording->values, expected);
}

TEST(ContentTypeValue, EqualWhenCaseAndPayloadAre) {
    const QUrl a = address("https://i.redd.it/a.jpg");
    const QUrl b = address("https://i.redd.it/b.jpg");
    EXPECT_EQ(ContentType::image(a), ContentType::image(a));
    EXPECT_NE(ContentType::image(a), ContentType::link(a));
    // Gallery equality depends on order, and text payloads must match exactly.
    EXPECT_NE(ContentType::gallery({a, b}), ContentType::gallery({b, a}));
    EXPECT_NE(ContentType::text(""), ContentType::text("<internal error>"));
    const VideoContent hosted{VideoContent::RedditVideo{a, QSizeF(640, 360)}, b};
    EXPECT_EQ(ContentType::video(hosted), ContentType::video(hosted));
    // Video equality compares the size too, and below it the kind of video.
    EXPECT_NE(ContentType::video(hosted),
              ContentType::video({VideoContent::RedditVideo{a, QSizeF(640, 361)}, b}));
    EXPECT_NE(ContentType::video(hosted), ContentType::video({VideoContent::Youtube{a}, b}));
    EXPECT_EQ(ContentType::text("x").kind(), ContentType::Case::text);
}

}  // namespace
