/*
 * Checks the demo service's feeds through the API client and through the sync layer into the
 * store, and checks that the generated world is deterministic. pageToTheEnd follows each page's
 * after cursor until a page has none, collecting post names. Tests compare those names against the
 * world's own feed sizes and check that no post repeats. Others cover sort orders, 404 paths, the
 * decoded form of each showcase post, the content kind derived for each, reloads that store
 * nothing twice, and a seed that always renders the same JSON.
 */
#include <QJsonDocument>
#include <set>

#include "DemoFixture.h"
#include "Tavrin/presentation/PostContentType.h"
#include "Tavrin/store/RedditQueries.h"
#include "Tavrin/store/RedditRecords.h"
#include "Tavrin/sync/FeedRecords.h"
#include "TavrinConfig.h"

using namespace DemoTesting;
using namespace Tavrin;
using Threadwork::FrontpageCategory;
using Threadwork::FrontpageSortOrder;
using Threadwork::SubredditSortOrder;
using Threadwork::ThingId;
using Showcase = DemoWorld::Showcase;

namespace {

bool anyLineStartsWith(const Basalt::LogCapture& capture, const std::string& prefix) {
    for (const auto& line : capture.lines()) {
        // rfind from position 0 can only match at the start, so this is a prefix test over the
        // captured log lines.
        if (line.message.rfind(prefix, 0) == 0) return true;
    }
    return false;
}

class DemoFeeds : public DemoTest {
protected:
    DemoFeeds() { signIn(api); }

    // Every page of a feed, each asked for with the previous page's cursor.
    std::vector<std::string> pageToTheEnd(
        const std::function<Threadwork::ApiSingle<Threadwork::LinkPage>(std::optional<ThingId>)>&
            page) {
        std::vector<std::string> names;
        std::optional<ThingId> after;
        // The 1000-page cap stops a cursor that never ends from looping the test forever.
        for (int pages = 0; pages < 1000; ++pages) {
            auto loaded = await(page(after));
            EXPECT_TRUE(loaded.ok()) << loaded.error().localizedDescription();
            if (!loaded.ok()) break;
            for (const auto& link : loaded.value().second) names.push_back(link.name.rawValue());
            after = loaded.value().first.after;
            // A missing cursor marks the last page; otherwise the cursor must name the last post
            // collected.
            if (!after) break;
            EXPECT_EQ(after->rawValue(), names.back()) << "the cursor is the page's last post";
        }
        return names;
    }
};

TEST_F(DemoFeeds, EveryFeedPagesToItsEndWithEachPostOnceAndDecodesWhole) {
    struct Case {
        const char* what;
        std::function<Threadwork::ApiSingle<Threadwork::LinkPage>(std::optional<ThingId>)> page;
        std::size_t size;
    };
    const auto& world = service.world();
    // Each expected size comes straight from the world's own feed, so paging must reach every post
    // in it, with none skipped and none added.
    const std::vector<Case> cases{
        {"home, best",
         [&](auto after) {
             return api->fetchFrontpageLinks(FrontpageCategory::home, FrontpageSortOrder::best,
                                             after);
         },
         world.frontpage(Tavrin::Demo::FrontpageFeed::home, "best")->size()},
        {"popular, rising",
         [&](auto after) {
             return api->fetchFrontpageLinks(FrontpageCategory::popularPosts,
                                             FrontpageSortOrder::rising, after);
         },
         world.frontpage(Tavrin::Demo::FrontpageFeed::popular, "rising")->size()},
        {"r/landscapes (any case), new",
         [&](auto after) { return api->fetchLinks("landscapes", SubredditSortOrder::new_, after); },
         std::size_t(world.subredditFeed(1, "new")->size())},
        {"r/QuietArchive, controversial",
         [&](auto after) {
             return api->fetchLinks("QuietArchive", SubredditSortOrder::controversial, after);
         },
         std::size_t(world.subredditFeed(8, "controversial")->size())},
    };
    for (const auto& c : cases) {
        const auto names = pageToTheEnd(c.page);
        // At least 300 posts makes each feed span many pages, at 25 posts a page.
        EXPECT_GE(names.size(), 300u) << c.what;
        EXPECT_EQ(names.size(), c.size) << c.what;
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size())
            << c.what << ": a post came twice";
    }
    // These log lines would mean some post failed to decode or validate even though its page
    // loaded.
    EXPECT_FALSE(anyLineStartsWith(capture, "Failed to decode one of the elements"));
    EXPECT_FALSE(anyLineStartsWith(capture, "model validation failed"));
}

TEST_F(DemoFeeds, SortsOrderDifferentlyAndTheShowcaseOpensTheHomeFeed) {
    // Ids on the first home page for a sort; page.value() assumes the request succeeded.
    auto first = [&](FrontpageSortOrder sort) {
        auto page = await(api->fetchFrontpageLinks(FrontpageCategory::home, sort, {}));
        std::vector<std::string> ids;
        for (const auto& link : page.value().second) ids.push_back(link.id);
        return ids;
    };
    const auto best = first(FrontpageSortOrder::best);
    ASSERT_GE(best.size(), std::size_t(DemoWorld::showcaseCount));
    // The best sort must open with the showcase posts in the order of the Showcase enum.
    for (int i = 0; i < DemoWorld::showcaseCount; ++i)
        EXPECT_EQ(best[std::size_t(i)], showcase(Showcase(i)).id) << i;
    EXPECT_NE(first(FrontpageSortOrder::new_), first(FrontpageSortOrder::top));
    EXPECT_NE(first(FrontpageSortOrder::top), first(FrontpageSortOrder::controversial));
}

TEST_F(DemoFeeds, AnUnknownSubredditOrSortIsNotFound) {
    // Raw requests bypass the client, so the bearer header is built from the client's access
    // token.
    const QByteArray bearer = "Bearer " + QByteArray::fromStdString(api->credential()->accessToken);
    for (const char* path :
         {"/r/NoSuchPlace/hot", "/r/Showcase/best", "/sideways", "/r/Showcase/hot/extra"})
        EXPECT_EQ(fetch(url(path), {{"Authorization", bearer}}).status, 404) << path;
    // An unknown cursor gives an empty last page.
    auto page = await(
        api->fetchLinks("Showcase", SubredditSortOrder::hot, ThingId::fromRawValue("t3_zzzzzz")));
    ASSERT_TRUE(page.ok());
    EXPECT_TRUE(page.value().second.empty());
    EXPECT_FALSE(page.value().first.after);
}

TEST_F(DemoFeeds, EveryShowcasePostDecodesAsItsKind) {
    auto page = await(api->fetchLinks("Showcase", SubredditSortOrder::hot, {}));
    ASSERT_TRUE(page.ok());
    std::map<std::string, Threadwork::Link> byId;
    for (const auto& link : page.value().second) {
        EXPECT_FALSE(link.validate()) << link.id << ": " << link.validate()->localizedDescription();
        byId.emplace(link.id, link);
    }
    auto link = [&](Showcase which) -> const Threadwork::Link& {
        return byId.at(showcase(which).id);
    };

    EXPECT_FALSE(link(Showcase::welcome).selftext.empty());
    // Markdown markers the deep-thread post's text must contain: heading, table row, code fence,
    // quote, nested numbered list and link.
    for (const auto* construct : {"# ", "| ", "```", "> ", "    1. ", "](https://"})
        EXPECT_NE(link(Showcase::deepThread).selftext.find(construct), std::string::npos)
            << construct;

    for (auto which : {Showcase::tallImage, Showcase::wideImage, Showcase::squareImage}) {
        const auto& image = link(which);
        ASSERT_TRUE(image.post_hint);
        EXPECT_TRUE(*image.post_hint == Threadwork::PostHint::Case::image);
        ASSERT_TRUE(image.preview);
        const auto& source = image.preview->images.front().source;
        // Each preview's source size must equal the showcase picture's declared size.
        EXPECT_EQ(source.width, showcase(which).pictures.front().width);
        EXPECT_EQ(source.height, showcase(which).pictures.front().height);
        EXPECT_FALSE(image.preview->images.front().resolutions.empty());
    }

    const auto& gallery = link(Showcase::gallery);
    ASSERT_TRUE(gallery.gallery_data && gallery.media_metadata);
    EXPECT_EQ(gallery.gallery_data->items.size(), 5u);

    const auto& video = link(Showcase::hostedVideo);
    ASSERT_TRUE(video.secure_media && video.secure_media->redditVideo());
    EXPECT_EQ(video.secure_media->redditVideo()->width, 640);
    EXPECT_EQ(video.secure_media->redditVideo()->height, 360);
    EXPECT_EQ(video.secure_media->redditVideo()->hls_url.rawValue(), service.json().hlsUrl());

    const auto& youtube = link(Showcase::youtube);
    ASSERT_TRUE(youtube.secure_media && youtube.secure_media->oembed());
    EXPECT_TRUE(youtube.secure_media->oembed()->provider_name ==
                Threadwork::ProviderName::Case::youtube);

    // A deleted author keeps the placeholder name but has no full name.
    EXPECT_EQ(link(Showcase::deletedAuthor).author, "[deleted]");
    EXPECT_FALSE(link(Showcase::deletedAuthor).author_fullname);
    EXPECT_TRUE(link(Showcase::nsfw).over_18);
    EXPECT_TRUE(link(Showcase::spoiler).spoiler);
    EXPECT_EQ(link(Showcase::hugeThread).num_comments, 10000u);
}

class DemoFeedsInTheStore : public DemoSyncTest {};

TEST_F(DemoFeedsInTheStore, TheShowcaseComesOutAsTheContentKindsItNames) {
    auto feed = makeSubredditFeed("Showcase", SubredditSortOrder::hot, view());
    store.save();
    auto loaded = await(sync->loadNextPage(feed.objectID(), std::nullopt));
    ASSERT_TRUE(loaded.ok()) << loaded.error().localizedDescription();

    std::map<std::string, ContentType> kinds;
    for (const auto& id : postsOfFeed(*view(), feed.id())) {
        RedditPost post(view(), id);
        // Stored post ids carry the t3_ prefix, so kindOf adds it to the showcase id.
        kinds.emplace(post.idRawValue(), currentContentType(post));
    }
    auto kindOf = [&](Showcase which) { return kinds.at("t3_" + showcase(which).id); };
    // Pictures come from the demo's own host name, which only a demo build counts as an image host.
    const auto pictureKind =
        TavrinConfig::isDemo ? ContentType::Case::image : ContentType::Case::link;

    struct Case {
        Showcase post;
        ContentType::Case kind;
    };
    const std::vector<Case> cases{
        {Showcase::welcome, ContentType::Case::text},
        {Showcase::tallImage, pictureKind},
        {Showcase::wideImage, pictureKind},
        {Showcase::squareImage, pictureKind},
        {Showcase::gallery, ContentType::Case::gallery},
        {Showcase::hostedVideo, ContentType::Case::video},
        {Showcase::youtube, ContentType::Case::video},
        {Showcase::link, ContentType::Case::link},
        {Showcase::deletedAuthor, ContentType::Case::text},
        {Showcase::nsfw, pictureKind},
        {Showcase::spoiler, ContentType::Case::text},
        {Showcase::hugeThread, ContentType::Case::text},
    };
    for (const auto& c : cases) {
        const ContentType kind = kindOf(c.post);
        // On failure the post is printed as its enum number, with the kind's description.
        EXPECT_EQ(kind.kind(), c.kind) << int(c.post) << ": " << kind.description();
    }
    const auto gallery = kindOf(Showcase::gallery);
    ASSERT_TRUE(gallery.asGallery());
    EXPECT_EQ(gallery.asGallery()->urls.size(), 5u);
    const auto video = kindOf(Showcase::hostedVideo);
    ASSERT_TRUE(video.asVideo() && video.asVideo()->content.redditVideo());
    // The derived video must keep the stream address the service put in its JSON.
    EXPECT_EQ(video.asVideo()->content.redditVideo()->hlsUrl.toString(), service.json().hlsUrl());
    ASSERT_TRUE(kindOf(Showcase::youtube).asVideo());
    EXPECT_TRUE(kindOf(Showcase::youtube).asVideo()->content.youtube());
}

// A reload, a restart (a new home feed) and a thread opened again store nothing twice: a demo
// store once went from 25 posts and about 390 comment rows to 50 and 790 after one restart.
TEST_F(DemoFeedsInTheStore, ReloadsAndRestartsStoreEachPostAndCommentOnce) {
    auto countOf = [&](const char* entity) {
        // Counts the stored objects of one entity, such as Post or CommentElement.
        return view()->count({entity, {}, {}, std::nullopt, 0, {}});
    };
    std::size_t posts = 0;
    std::size_t rows = 0;
    // Each start builds a new home feed and loads its first page and the comments of its first
    // three posts. The counts after start 0 are the baseline that starts 1 and 2 must equal.
    for (int start = 0; start < 3; ++start) {
        auto home = makeFrontpageFeed(FrontpageCategory::home, FrontpageSortOrder::best, view());
        store.save();
        ASSERT_TRUE(await(sync->loadNextPage(home.objectID(), std::nullopt)).ok());
        const auto shown = postsOfFeed(*view(), home.id());
        ASSERT_FALSE(shown.empty());
        for (std::size_t i = 0; i < 3 && i < shown.size(); ++i)
            ASSERT_TRUE(await(sync->loadComments(shown[i])).ok());
        if (start == 0) {
            posts = countOf("Post");
            rows = countOf("CommentElement");
            ASSERT_GT(rows, 0u);
            continue;
        }
        EXPECT_EQ(countOf("Post"), posts) << "start " << start;
        EXPECT_EQ(countOf("CommentElement"), rows) << "start " << start;
    }
}

TEST_F(DemoFeedsInTheStore, ASubredditFeedPagesIntoTheStoreToItsEnd) {
    auto feed = makeSubredditFeed("BoardGameNights", SubredditSortOrder::top, view());
    store.save();
    int pages = 0;
    // Loops while nextPageRequest still gives a request, using the cursor it carries; the cap of
    // 100 pages ends a feed that never finishes.
    while (auto request = nextPageRequest(feed).value()) {
        auto loaded = await(sync->loadNextPage(feed.objectID(), request->after));
        ASSERT_TRUE(loaded.ok()) << loaded.error().localizedDescription();
        ASSERT_LT(++pages, 100);
    }
    const auto expected = service.world().subredditFeed(7, "top")->size();
    EXPECT_EQ(postsOfFeed(*view(), feed.id()).size(), expected);
    // Pages hold 25 posts, so (expected + 24) / 25 rounds up: for example 60 posts give 3 pages.
    EXPECT_EQ(pages, int((expected + 24) / 25));
    EXPECT_TRUE(stops.empty());
}

TEST(DemoWorldSeed, TheSameSeedAndClockGiveTheSameWorld) {
    // Renders the first 50 posts of the all/new frontpage and the huge thread's comment page to
    // JSON bytes; only the seed varies between calls.
    const auto render = [](std::uint64_t seed) {
        DemoWorld world({seed, 1.7e9, 300});
        Tavrin::Demo::DemoVotes votes;
        Tavrin::Demo::DemoJson json(world, {"http://w", "http://i"}, votes);
        QJsonArray page;
        const auto order = *world.frontpage(Tavrin::Demo::FrontpageFeed::all, "new");
        for (int i : order) {
            page.append(json.link(world.posts()[std::size_t(i)]));
            if (page.size() == 50) break;
        }
        const auto& huge = world.showcase(Showcase::hugeThread);
        return QJsonDocument(page).toJson() + QJsonDocument(json.commentsPage(huge)).toJson();
    };
    EXPECT_EQ(render(7), render(7));
    // A different seed must change the output, which shows the seed really shapes the world.
    EXPECT_NE(render(7), render(8));
}

}  // namespace
