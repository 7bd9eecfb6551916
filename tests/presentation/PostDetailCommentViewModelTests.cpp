/*
 * Checks how PostDetailCommentViewModel turns a stored comment element into the streams a comment
 * row shows, and into a snapshot of their values. An element is either a comment or a "more"
 * placeholder. The fixture inserts comments and placeholders into the view store and saves them;
 * record() collects what each stream emits. Body rendering may arrive later than the other
 * outputs, so those tests wait for a count. The snapshot must match the streams' latest values,
 * and with fromCacheOnly it uses an already cached rendering without rendering anything.
 */
#include "Tavrin/presentation/PostDetailCommentViewModel.h"

#include "Tavrin/presentation/MarkdownRenderer.h"
#include "ViewModelFixture.h"

using namespace Tavrin;
using namespace ViewModelTesting;
using BodyRendering = CommentRowSnapshot::BodyRendering;

namespace {

class CommentRows : public ViewModelTest {
protected:
    // Inserts a comment with id "t1_c<serial>" and an element pointing at it; the body has
    // markdown, 1500 upvotes and is an hour old relative to the fixture's now. A nullopt authorId
    // leaves the author id unset.
    RedditCommentElement insertComment(const RedditPost& post, int depth,
                                       std::optional<std::string> authorId) {
        auto comment = insertRecord<RedditComment>(view());
        comment.setId(*Threadwork::ThingId::fromRawValue("t1_c" + std::to_string(++serial)));
        comment.setAuthorName("commenter");
        // The id is written as a raw value, so a test can leave it absent altogether.
        if (authorId) view()->setValue(comment.objectID(), "authorIdRawValue", *authorId);
        comment.setParentId(post.id());
        comment.setBody("Some **bold** words");
        comment.setNumberOfUpvotes(1500);
        comment.setTimestamp(now - 3600);
        comment.setPost(post.objectID());
        auto element = insertRecord<RedditCommentElement>(view());
        element.setDepth(depth);
        element.setIndex(serial);
        element.setPost(post.objectID());
        element.setComment(comment.objectID());
        // Saved before returning so the view model built next reads stored records.
        store.save();
        return element;
    }

    // A placeholder element has a more-count and a child id but no comment.
    RedditCommentElement insertMore(const RedditPost& post, int depth, std::int64_t count) {
        auto element = insertRecord<RedditCommentElement>(view());
        element.setDepth(depth);
        element.setIndex(++serial);
        element.setMoreCount(count);
        element.setMoreChildren(std::vector<std::string>{"abc"});
        element.setPost(post.objectID());
        store.save();
        return element;
    }

    PostDetailCommentViewModel model(const RedditCommentElement& element) {
        return PostDetailCommentViewModel(element, appearance, markdown, texts);
    }

    // Shared by both inserters, so ids and indexes stay unique within a test.
    int serial = 0;
};

TEST_F(CommentRows, IndentationAndRibbonFollowTheDepth) {
    struct Row {
        int depth;
        double indentation;
        ColorRole ribbon;
    };
    // Indentation is 4 + 6 * depth, e.g. depth 3 gives 4 + 18 = 22; ribbon colours cycle every 11
    // levels, so 11 is gray again and 12 brown. A negative depth is treated like depth 0.
    const Row rows[] = {
        {0, 4, ColorRole::systemGray},    {1, 10, ColorRole::systemBrown},
        {2, 16, ColorRole::systemIndigo}, {3, 22, ColorRole::systemTeal},
        {4, 28, ColorRole::systemPurple}, {5, 34, ColorRole::systemOrange},
        {6, 40, ColorRole::systemGreen},  {7, 46, ColorRole::systemRed},
        {8, 52, ColorRole::systemYellow}, {9, 58, ColorRole::systemBlue},
        {10, 64, ColorRole::systemPink},  {11, 70, ColorRole::systemGray},
        {12, 76, ColorRole::systemBrown}, {-3, 4, ColorRole::systemGray},  // a damaged record
    };
    auto post = insertPost();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.depth);
        // A placeholder row suffices because indentation and ribbon depend only on depth.
        auto vm = model(insertMore(post, row.depth, 1));
        EXPECT_EQ(record(vm.indentation()).last(), row.indentation);
        EXPECT_EQ(record(vm.ribbonColor()).last(), row.ribbon);
        EXPECT_EQ(vm.snapshot().indentation, row.indentation);
        EXPECT_EQ(vm.snapshot().ribbonColor, row.ribbon);
    }
    EXPECT_EQ(PostDetailCommentViewModel::indentationRibbonWidth, 2.0);
}

TEST_F(CommentRows, MoreRowsInviteToLoadTheRest) {
    struct Row {
        std::int64_t count;
        QString text;
    };
    // A zero count invites continuing the thread; one is singular, and larger counts are plural
    // with the plain number, no grouping, as 1234 shows.
    const Row rows[] = {{0, QStringLiteral("Continue this thread\u2026")},
                        {1, "1 more reply"},
                        {2, "2 more replies"},
                        {5, "5 more replies"},
                        {1234, "1234 more replies"}};
    auto post = insertPost();
    const auto link = textStyle(12, FontWeight::regular, ColorRole::link);
    for (const Row& row : rows) {
        auto vm = model(insertMore(post, 1, row.count));
        auto more = record(vm.moreText());
        EXPECT_EQ(more.last(), StyledText(row.text, link)) << row.count;
        EXPECT_TRUE(vm.snapshot().isMore);
        EXPECT_EQ(vm.snapshot().moreText, more.last());
        // A placeholder has no comment to show.
        auto author = record(vm.authorText());
        auto message = record(vm.messageText());
        auto op = record(vm.isOriginalPoster());
        // The sum is zero only if none of these three streams emits even once for a placeholder.
        EXPECT_EQ(author.count() + message.count() + op.count(), 0u);
    }
}

TEST_F(CommentRows, TheMarkerShowsBesideThePostAuthorsComments) {
    auto post = insertPost();  // by t2_author
    auto withoutAuthor = insertPost();
    // monostate clears the post's stored author id.
    view()->setValue(withoutAuthor.objectID(), "authorIdRawValue", std::monostate{});
    struct Case {
        const char* what;
        const RedditPost& post;
        std::optional<std::string> commentAuthor;
        bool marked;
    };
    // The marker shows when the two author ids are equal, and both unknown counts as equal; one
    // known and the other unknown is not marked.
    const Case cases[] = {
        {"by the post's author", post, "t2_author", true},
        {"by someone else", post, "t2_other", false},
        {"author unknown on a post by someone", post, std::nullopt, false},
        {"author unknown on a post whose author is unknown", withoutAuthor, std::nullopt, true},
        {"by someone on a post whose author is unknown", withoutAuthor, "t2_author", false},
    };
    const auto subtitle = textStyle(12, FontWeight::regular, ColorRole::secondaryLabel);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto vm = model(insertComment(c.post, 0, c.commentAuthor));
        EXPECT_EQ(record(vm.isOriginalPoster()).last(), c.marked);
        auto marker = record(vm.originalPosterMarker());
        // Each row's marker stream sends exactly one value on subscription.
        ASSERT_EQ(marker.count(), 1u);
        if (c.marked) {
            ASSERT_TRUE(marker.last().has_value());
            // The marker is the "browser-small" icon with no text, in the subtitle style.
            EXPECT_EQ(*marker.last(), PostTexts::iconFollowedBy("browser-small", "", subtitle));
        } else {
            EXPECT_FALSE(marker.last().has_value());
        }
        EXPECT_EQ(vm.snapshot().originalPosterMarker, marker.last());
    }
}

TEST_F(CommentRows, TheMarkerDropsRepeatsAndFollowsAuthorChanges) {
    auto post = insertPost();
    auto element = insertComment(post, 0, "t2_other");
    auto vm = model(element);
    auto marker = record(vm.originalPosterMarker());
    // Edits through this record reach the view model, which follows the stored comment.
    RedditComment comment(view(), *element.comment());
    comment.setBody("edited");  // not a source of the marker
    comment.setAuthorId(Threadwork::ThingId::fromRawValue("t2_someoneelse"));
    // Neither the body edit nor a change to another non-matching author id yields a new value,
    // because an unchanged marker is not sent again.
    EXPECT_EQ(marker.count(), 1u) << "still not the post's author: no repeat";
    comment.setAuthorId(Threadwork::ThingId::fromRawValue("t2_author"));
    ASSERT_EQ(marker.count(), 2u);
    EXPECT_TRUE(marker.last().has_value());
    // A change to the post's author is followed as well, turning the marker off again.
    post.setAuthorId(Threadwork::ThingId::fromRawValue("t2_new"));
    ASSERT_EQ(marker.count(), 3u);
    EXPECT_FALSE(marker.last().has_value());
}

TEST_F(CommentRows, TheSubtitleIsScoreAndAgeTwoSpacesApart) {
    auto vm = model(insertComment(insertPost(), 2, "t2_x"));
    auto subtitle = record(vm.subtitleText());
    const auto style = textStyle(12, FontWeight::regular, ColorRole::secondaryLabel);
    // 1500 upvotes read as "1.5K", and the timestamp an hour back reads "1h" beside the clock
    // icon.
    StyledText expected = PostTexts::upvotes(1500, style);
    expected.append(StyledRun{"  ", style, {}});
    expected.append(PostTexts::iconFollowedBy("clock", "1h", style));
    EXPECT_EQ(subtitle.last(), expected);
    EXPECT_EQ(subtitle.last().plainText(), "1.5K  1h");
}

TEST_F(CommentRows, TheTextSizeSliderEnlargesTheAuthorAndRerendersTheBody) {
    auto vm = model(insertComment(insertPost(), 0, "t2_x"));
    auto author = record(vm.authorText());
    auto subtitle = record(vm.subtitleText());
    auto message = record(vm.messageText());
    // The body is rendered off the main path, so its first value is waited for before any check.
    ASSERT_TRUE(message.waitForCount(1));
    EXPECT_EQ(author.last(),
              StyledText("commenter", textStyle(13, FontWeight::medium, ColorRole::text)));
    const auto renderedAt = [&](double adjustment) {
        return MarkdownRenderer(appearance->markdownStylingConfiguration(adjustment))
            .renderOrPlainText("Some **bold** words");
    };
    EXPECT_EQ(message.last(), renderedAt(0));

    // An adjustment of 2 raises the author from 13 to 15 points and the subtitle from 12 to 14,
    // and re-renders the body with the adjusted styling.
    appearance->postDetail().textSizeAdjustment.set(2);
    ASSERT_TRUE(message.waitForCount(2));
    EXPECT_EQ(author.last().paragraphs()[0].runs[0].style.pointSize, 15);
    const auto subtitleNow = subtitle.last();  // the loop must not outlive the copy
    for (const auto& run : subtitleNow.paragraphs()[0].runs) EXPECT_EQ(run.style.pointSize, 14);
    EXPECT_EQ(message.last(), renderedAt(2));
    EXPECT_NE(message.last(), renderedAt(0));
}

TEST_F(CommentRows, AnUpsertedCommentUpdatesTheVisibleRow) {
    auto element = insertComment(insertPost(), 0, "t2_x");
    auto vm = model(element);
    auto author = record(vm.authorText());
    auto message = record(vm.messageText());
    ASSERT_TRUE(message.waitForCount(1));
    RedditComment comment(view(), *element.comment());
    comment.setAuthorName("renamed");
    comment.setBody("A *new* body");
    EXPECT_EQ(author.last().plainText(), "renamed");
    // The new body is rendered later, so the test waits until the plain text matches.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return message.last().plainText() == "A new body"; }));

    // The element turning into a placeholder keeps the last comment outputs, sends no more.
    const auto before = author.count();
    element.setComment(std::nullopt);
    comment.setAuthorName("gone");
    // After the element loses its comment, renaming the comment sends nothing more.
    EXPECT_EQ(author.count(), before);
}

TEST_F(CommentRows, ABodyThatDoesNotRenderIsItsPlainText) {
    auto element = insertComment(insertPost(), 0, "t2_x");
    // Forty levels of quotation fail to render, so the body falls back to the raw text in the
    // adjustment-0 body style.
    const std::string deep = std::string(40, '>') + " too deep";
    RedditComment(view(), *element.comment()).setBody(deep);
    auto message = record(model(element).messageText());
    ASSERT_TRUE(message.waitForCount(1));
    EXPECT_EQ(message.last(), StyledText(QString::fromStdString(deep),
                                         appearance->markdownStylingConfiguration(0).body));
}

TEST_F(CommentRows, TheSnapshotHoldsWhatTheStreamsShowNow) {
    // Set before the model is built, so the snapshot should carry adjustment 1.
    appearance->postDetail().textSizeAdjustment.set(1);
    auto element = insertComment(insertPost(), 3, "t2_author");
    auto vm = model(element);
    auto message = record(vm.messageText());
    ASSERT_TRUE(message.waitForCount(1));

    // Compared with the last values of fresh subscriptions, which relies on each stream giving its
    // current value to a new subscriber.
    const CommentRowSnapshot row = vm.snapshot();
    EXPECT_EQ(row.objectId, element.objectID());
    EXPECT_FALSE(row.isMore);
    EXPECT_EQ(row.depth, 3);
    EXPECT_EQ(row.indentation, record(vm.indentation()).last());
    EXPECT_EQ(row.ribbonColor, record(vm.ribbonColor()).last());
    EXPECT_EQ(row.author, record(vm.authorText()).last());
    EXPECT_EQ(row.originalPosterMarker, record(vm.originalPosterMarker()).last());
    EXPECT_TRUE(row.originalPosterMarker.has_value());
    EXPECT_EQ(row.subtitle, record(vm.subtitleText()).last());
    EXPECT_TRUE(row.bodyRendered);
    EXPECT_EQ(row.body, message.last());
    EXPECT_EQ(row.bodyMarkdown, "Some **bold** words");
    EXPECT_EQ(row.textSizeAdjustment, 1);
}

TEST_F(CommentRows, ASnapshotFromTheCacheOnlyLeavesTheRenderingForLater) {
    auto element = insertComment(insertPost(), 0, "t2_x");
    RedditComment(view(), *element.comment()).setBody("Not *rendered* yet");
    // With fromCacheOnly nothing is rendered: the body is the raw markdown in body style and
    // bodyRendered is false.
    const auto waiting = model(element).snapshot(BodyRendering::fromCacheOnly);
    EXPECT_FALSE(waiting.bodyRendered);
    EXPECT_EQ(waiting.body,
              StyledText("Not *rendered* yet", appearance->markdownStylingConfiguration(0).body));
    EXPECT_FALSE(markdown.contains("Not *rendered* yet", 0)) << "nothing rendered on the way";

    // Once the text is in the shared cache at adjustment 0, a cache-only snapshot finds it and
    // equals one that renders now.
    markdown.render("Not *rendered* yet", 0);
    const auto cached = model(element).snapshot(BodyRendering::fromCacheOnly);
    EXPECT_TRUE(cached.bodyRendered);
    EXPECT_EQ(cached.body.plainText(), "Not rendered yet");
    EXPECT_EQ(cached, model(element).snapshot(BodyRendering::now));
}

}  // namespace
