/*
 * Tests the post detail view model against a post record inserted by the ViewModelTest fixture:
 * its identities, the header texts and how they resize with the detail text-size setting, the
 * Markdown body and its plain-text fallback, media and link-preview image loads, and the web
 * address built from the permalink. Each test builds a model from the record and subscribes with
 * record(). It then edits the record or an appearance setting and checks what the streams emit.
 * Image loads are driven by hand: images->started holds each load that has begun, and the test
 * tells its emitter to succeed or fail.
 */
#include "Tavrin/presentation/PostDetailViewModel.h"

#include "Tavrin/presentation/MarkdownRenderer.h"
#include "ViewModelFixture.h"

using namespace Tavrin;
using namespace ViewModelTesting;

namespace {

// Origin given to every model; the web address tests expect each permalink to be appended to it.
const QUrl webOrigin("https://www.example.com");

class PostDetail : public ViewModelTest {
protected:
    // Builds a new model on each call, sharing the fixture's image service, appearance, renderer
    // and texts, so one record can back several models.
    PostDetailViewModel model(const RedditPost& post) {
        return PostDetailViewModel(post, images, appearance, markdown, webOrigin, texts);
    }

    // Expected body at a given adjustment: the same styling configuration the detail uses, with
    // the same fallback to plain text, so body checks don't hard-code styles.
    StyledText rendered(const QString& text, double adjustment) {
        return MarkdownRenderer(appearance->markdownStylingConfiguration(adjustment))
            .renderOrPlainText(text);
    }

    // Assumes the text has at least one paragraph holding at least one run.
    static double firstSize(const StyledText& text) {
        return text.paragraphs().at(0).runs.at(0).style.pointSize;
    }
};

TEST_F(PostDetail, IdentitiesComeFromTheRecord) {
    auto post = insertPost();
    EXPECT_EQ(model(post).postObjectId(), post.objectID());
    EXPECT_EQ(model(post).postId().rawValue(), "t3_abc123");
    // Stores a raw value that is not a fullname, so postId must come out as the invalid ThingId
    // rather than fail.
    view()->setValue(post.objectID(), "idRawValue", std::string("not a fullname"));
    EXPECT_EQ(model(post).postId().rawValue(), Threadwork::ThingId::invalid().rawValue());
}

TEST_F(PostDetail, HeaderTextsUseTheDetailSetsAndFollowTheDetailTextSize) {
    auto post = insertPost();
    post.setSelftext("# Heading\n\nSome *body*.");
    auto vm = model(post);
    auto title = record(vm.titleText());
    auto upvotes = record(vm.upvotesText());
    auto comments = record(vm.commentsText());
    auto age = record(vm.ageText());
    auto attribution = record(vm.attributionText());
    auto body = record(vm.bodyText());
    // Only the body is awaited; the other texts are checked right after subscribing, so they must
    // already have emitted.
    ASSERT_TRUE(body.waitForCount(1));

    // Base sizes at adjustment 0: subtitles 12 points, title 18.
    const auto regular = textStyle(12, FontWeight::regular, ColorRole::secondaryLabel);
    const auto medium = textStyle(12, FontWeight::medium, ColorRole::secondaryLabel);
    EXPECT_EQ(title.last(),
              StyledText("A title", textStyle(18, FontWeight::medium, ColorRole::controlText)));
    EXPECT_EQ(upvotes.last(), PostTexts::upvotes(12345, regular));
    EXPECT_EQ(comments.last(), PostTexts::comments(1234, regular));
    EXPECT_EQ(comments.last().plainText(), "1.2K") << "counts are all in the one compact form";
    EXPECT_EQ(age.last(), PostTexts::iconFollowedBy("clock", "2m", regular));
    StyledText expectedAttribution("in ", regular);
    expectedAttribution.append(StyledRun{"pics", medium, {}});
    expectedAttribution.append(StyledRun{" by ", regular, {}});
    expectedAttribution.append(StyledRun{"someone", medium, {}});
    EXPECT_EQ(attribution.last(), expectedAttribution);
    EXPECT_EQ(body.last(), rendered("# Heading\n\nSome *body*.", 0));

    // The list's setting changes nothing here; the detail's rebuilds every text.
    appearance->postList().textSizeAdjustment.set(5);
    // Still one title value: the list's adjustment of 5 emitted nothing to the detail.
    EXPECT_EQ(title.count(), 1u);
    appearance->postDetail().textSizeAdjustment.set(2);
    // The body is rebuilt asynchronously, so the test waits for it before checking the rest.
    ASSERT_TRUE(body.waitForCount(2));
    // An adjustment of 2 adds 2 points: title 18 → 20, subtitle runs 12 → 14.
    EXPECT_EQ(firstSize(title.last()), 20);
    for (const auto* recorder : {&upvotes, &comments, &age, &attribution}) {
        const auto last = recorder->last();  // the loop must not outlive the copy
        for (const auto& run : last.paragraphs()[0].runs) EXPECT_EQ(run.style.pointSize, 14);
    }
    EXPECT_EQ(body.last(), rendered("# Heading\n\nSome *body*.", 2));
    // Proves the body really changed with the setting, not just that it was re-sent.
    EXPECT_NE(body.values()[0], body.values()[1]);

    // Record edits reach the attribution without rebuilding the model.
    post.setSubredditName("aww");
    post.setAuthorName("another");
    EXPECT_EQ(attribution.last().plainText(), "in aww by another");
}

TEST_F(PostDetail, ABodyThatDoesNotRenderIsItsPlainText) {
    // Quotes nested past what the renderer draws.
    const std::string deep = std::string(40, '>') + " too deep";
    auto post = insertPost();
    post.setSelftext(deep);
    // Precondition: the renderer gives nothing for this input, so the test really reaches the
    // fallback.
    ASSERT_FALSE(MarkdownRenderer(appearance->markdownStylingConfiguration(0))
                     .render(QString::fromStdString(deep)));
    auto body = record(model(post).bodyText());
    ASSERT_TRUE(body.waitForCount(1));
    // The fallback is the whole source as one text in the body style of the configuration at
    // adjustment 0.
    EXPECT_EQ(body.last(), StyledText(QString::fromStdString(deep),
                                      appearance->markdownStylingConfiguration(0).body));
}

TEST_F(PostDetail, OnlyTextPostsHaveABodyAndAnEmptySelfPostAnEmptyOne) {
    auto post = insertPost();  // an outside link
    auto body = record(model(post).bodyText());
    // Gives an asynchronous body time to arrive; none arriving shows a link post has no body.
    TestSupport::spin(50ms);
    EXPECT_EQ(body.count(), 0u);

    // Text and an image address: text wins, and the body follows the edit.
    post.setUrl("https://i.redd.it/picture.jpg");
    post.setSelftext("now *text*");
    ASSERT_TRUE(body.waitForCount(1));
    EXPECT_EQ(body.last().plainText(), "now text");

    // A self post's url is its own permalink on the web origin; with no selftext it still emits a
    // body, an empty one.
    auto selfPost = insertPost();
    selfPost.setUrl("https://www.example.com/r/pics/comments/abc123/a_title/");
    auto emptyBody = record(model(selfPost).bodyText());
    ASSERT_TRUE(emptyBody.waitForCount(1));
    EXPECT_TRUE(emptyBody.last().isEmpty());
}

TEST_F(PostDetail, AnImagePostLoadsItsPictureAndAFailureIsANullImage) {
    auto post = insertPost();
    post.setUrl("https://i.redd.it/picture.jpg");
    auto media = record(model(post).mediaImage());
    // The load starts on subscription, once for the one address.
    ASSERT_EQ(images->started.size(), 1u);
    EXPECT_EQ(images->started[0].url, QUrl("https://i.redd.it/picture.jpg"));
    images->started[0].emitter.succeed(filledImage(Qt::green));
    ASSERT_EQ(media.count(), 1u);
    EXPECT_EQ(media.last(), filledImage(Qt::green));

    post.setUrl("https://i.redd.it/other.jpg");
    ASSERT_EQ(images->started.size(), 2u);
    // On a failed load the stream emits a null image rather than nothing.
    images->started[1].emitter.fail(ImageError::invalid());
    ASSERT_EQ(media.count(), 2u);
    EXPECT_TRUE(media.last().isNull());

    // Other content types load nothing.
    post.setUrl("https://example.com/article");
    // A new model on a non-image address starts no third load and emits nothing.
    auto none = record(model(post).mediaImage());
    EXPECT_EQ(images->started.size(), 2u);
    EXPECT_EQ(none.count(), 0u);
}

TEST_F(PostDetail, ALinkPreviewExistsOnlyWithAPreviewAddress) {
    auto post = insertPost();
    // With no preview address there is no stream at all, and asking for it starts no load.
    EXPECT_FALSE(model(post).linkPreviewImage().has_value());
    EXPECT_EQ(images->calls, 0);

    post.setPreviewImageUrl("https://example.com/preview.png");
    auto stream = model(post).linkPreviewImage();
    ASSERT_TRUE(stream.has_value());
    auto preview = record(*stream);
    ASSERT_EQ(images->started.size(), 1u);
    // A network failure is a null image, as in media loads.
    images->started[0].emitter.fail(ImageError::network("Connection refused"));
    ASSERT_EQ(preview.count(), 1u);
    EXPECT_TRUE(preview.last().isNull());
}

TEST_F(PostDetail, TheWebAddressIsThePercentEncodedPermalinkOnTheWebSite) {
    struct Row {
        const char* permalink;
        const char* expected;
    };
    const Row rows[] = {
        {"/r/pics/comments/abc123/a_title/",
         "https://www.example.com/r/pics/comments/abc123/a_title/"},
        {"/r/pics/comments/abc123/a title with spaces/",
         "https://www.example.com/r/pics/comments/abc123/a%20title%20with%20spaces/"},
        {"/r/pics/comments/abc123/caf\u00e9/",
         "https://www.example.com/r/pics/comments/abc123/caf%C3%A9/"},
        {"/r/pics/comments/abc123/what?#100%/",
         "https://www.example.com/r/pics/comments/abc123/what%3F%23100%25/"},
        {"", "https://www.example.com"},
        // Without its leading slash the permalink must not run into the host name.
        {"r/pics/comments/abc123/", "https://www.example.com/r/pics/comments/abc123/"},
    };
    for (const Row& row : rows) {
        auto post = insertPost();
        // An empty row is stored as no value rather than an empty string, and gives the bare
        // origin.
        view()->setValue(post.objectID(), "permalink",
                         row.permalink[0] ? Graph::Value(std::string(row.permalink))
                                          : Graph::Value(std::monostate{}));
        // Spaces, '?', '#', '%' and non-ASCII characters are percent-encoded, the last as UTF-8
        // bytes, e.g. é → %C3%A9.
        EXPECT_EQ(model(post).webUrl().toString(QUrl::FullyEncoded), row.expected) << row.permalink;
    }
    // An origin ending in '/' joined with a path starting with '/' gives a single slash.
    EXPECT_EQ(webUrl(QUrl("https://www.example.com/"), "/r/a/"),
              QUrl("https://www.example.com/r/a/"));
}

}  // namespace
