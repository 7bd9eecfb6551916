/*
 * Tests decoding and validating comment trees from Reddit JSON. A comment's replies may be an
 * empty string or a nested Listing of comments and "more" placeholders, and each reply's raw data
 * is a slice of its parent's text. Validation walks the whole tree and names where it failed. In a
 * comments response, a bad top-level comment is dropped with one log line, while a response
 * without its link part fails. Very deep nesting fails rather than crashing. Two builders write a
 * valid comment and a valid placeholder, which the cases then edit by text replacement.
 */
#include <gtest/gtest.h>

#include "Basalt/log/LogCapture.h"
#include "Threadwork/model/Comment.h"
#include "support/Fixtures.h"

using namespace Threadwork;
using Basalt::JSON;

namespace {

// Builds a valid comment t1_c1 on link t3_l. replies is pasted in raw, so it can be "" or a whole
// Listing. extra is appended after the last member, so it must begin with a comma.
std::string comment(const std::string& extra, const char* replies = R"("")") {
    return R"({"author": "a", "author_fullname": "t2_a", "body": "b", "created_utc": 1, "depth": 0,
        "downs": 0, "id": "c1", "is_submitter": false, "link_id": "t3_l", "locked": false,
        "name": "t1_c1", "parent_id": "t3_l", "permalink": "/r/x/c1", "replies": )" +
           std::string(replies) +
           R"(, "score": 1, "subreddit": "x", "subreddit_id": "t5_x", "subreddit_name_prefixed": "r/x",
        "ups": 1)" +
           extra + "}";
}

// Builds a "more" placeholder with the given id, name, raw children array and parent.
std::string more(const char* id, const char* name, const char* children,
                 const char* parent = "t3_l") {
    return std::string(R"({"children": )") + children + R"(, "count": 0, "depth": 1, "id": ")" +
           id + R"(", "name": ")" + name + R"(", "parent_id": ")" + parent + R"("})";
}

TEST(Comment, RepliesAsEmptyStringOrListing) {
    auto plain = Basalt::decode<Comment>(comment(""));
    ASSERT_TRUE(plain.ok()) << plain.error().description();
    ASSERT_TRUE(plain->value());
    EXPECT_TRUE(plain->value()->replies.empty());
    // validate returns no error for a valid comment.
    EXPECT_FALSE(plain->validate());

    std::string listing = R"({"kind": "Listing", "data": {"children": [{"kind": "t1", "data": )" +
                          comment("") + R"(}, {"kind": "more", "data": )" +
                          more("x", "t1_x", R"(["x"])", "t1_c1") + "}]}}";
    // The nested listing holds a comment and then a placeholder, so there are two replies and the
    // second one is "more".
    auto nested = Basalt::decode<Comment>(comment("", listing.c_str()));
    ASSERT_TRUE(nested.ok()) << nested.error().description();
    EXPECT_EQ(nested->value()->replies.size(), 2u);
    EXPECT_TRUE(nested->value()->replies[1].more());
}

// Nested records hand out slices of one written text: a reply's raw data lies inside its parent's,
// so a deep thread costs its size once, not once per level.
TEST(Comment, RawDataOfAReplyIsASliceOfItsParents) {
    std::string reply = comment("");
    std::string listing =
        R"({"kind": "Listing", "data": {"children": [{"kind": "t1", "data": )" + reply + "}]}}";
    auto parent = Basalt::decode<Comment>(comment("", listing.c_str()));
    ASSERT_TRUE(parent.ok()) << parent.error().description();
    ASSERT_TRUE(parent->value() && parent->value()->rawData);
    ASSERT_EQ(parent->value()->replies.size(), 1u);
    const auto* child = parent->value()->replies[0].value();
    ASSERT_TRUE(child && child->rawData);

    const std::string_view outer = parent->value()->rawData->view();
    const std::string_view inner = child->rawData->view();
    EXPECT_EQ(Basalt::readJSON(inner).value(), Basalt::readJSON(reply).value());
    // The pointer bounds prove that the inner text lies inside the outer buffer, not in a copy
    // with equal content.
    EXPECT_GE(inner.data(), outer.data());
    EXPECT_LE(inner.data() + inner.size(), outer.data() + outer.size());
    EXPECT_NE(outer.find(inner), std::string_view::npos);

    // Its own JSON leaves the replies to their own records, as the service writes a comment
    // without any; a comment without replies is as it came.
    const auto expected = Basalt::readJSON(comment("")).value();
    // Compared as parsed JSON, so differences in spacing or member order do not matter.
    EXPECT_EQ(Basalt::readJSON(parent->value()->rawDataWithoutReplies()->toStdString()).value(),
              expected);
    EXPECT_EQ(Basalt::readJSON(child->rawDataWithoutReplies()->toStdString()).value(), expected);
}

TEST(Comment, AMalformedCommentFailsWithThePlaceholdersError) {
    std::string text = comment("");
    // Without "replies" the object is not decoded as a comment; the error reported is the
    // placeholder's, whose "children" member is missing.
    text.replace(text.find(R"("replies": "",)"), std::string(R"("replies": "",)").size(), "");
    auto broken = Basalt::decode<Comment>(text);
    ASSERT_FALSE(broken.ok());
    EXPECT_EQ(broken.error().subject, "children");
}

TEST(Comment, Validation) {
    // The extra member repeats author_fullname, and the test relies on the later null taking
    // effect.
    auto deleted = Basalt::decode<Comment>(comment(R"(, "author_fullname": null)")).value();
    EXPECT_TRUE(deleted.validate());  // author "a" without a fullname
    std::string deletedText = comment(R"(, "author_fullname": null)");
    // 13 is the length of "author": "a". With "[deleted]" as the author, a comment without a
    // fullname passes.
    deletedText.replace(deletedText.find(R"("author": "a")"), 13, R"("author": "[deleted]")");
    EXPECT_FALSE(Basalt::decode<Comment>(deletedText)->validate());

    std::string otherId = comment("");
    // 10 is the length of "id": "c1". An id that differs from the name fails with the message
    // below.
    otherId.replace(otherId.find(R"("id": "c1")"), 10, R"("id": "zz")");
    EXPECT_EQ(
        Basalt::decode<Comment>(otherId)->validate()->debugDescription,
        R"(id (zz) does not match name (ThingId(type: comment (raw: 't1'), identifier: "c1")))");
}

// A problem anywhere down the tree fails the top comment's validation, at any depth.
TEST(Comment, RepliesAreValidatedAllTheWayDown) {
    auto repliesOf = [](const std::string& child) {
        return R"({"kind": "Listing", "data": {"children": [{"kind": "t1", "data": )" + child +
               "}]}}";
    };
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        return text.replace(text.find(from), from.size(), to);
    };
    // The wrong kind in subreddit_id makes the comment invalid. The new permalink marks which
    // comment failed, because the error's context is the failing comment's permalink.
    const std::string bad =
        replaced(replaced(comment(""), R"("subreddit_id": "t5_x")", R"("subreddit_id": "t3_x")"),
                 R"("permalink": "/r/x/c1")", R"("permalink": "/r/x/deep")");
    // A placeholder with a t3 name is invalid, and its context is "more".
    std::string badMore = more("x", "t3_x", R"(["a"])", "t1_c1");
    for (const std::string& culprit : {bad, badMore}) {
        const std::string reply = comment("", repliesOf(culprit).c_str());
        // Each culprit is tried once as a direct reply and once as a reply's reply.
        for (const std::string& top :
             {comment("", repliesOf(culprit).c_str()), comment("", repliesOf(reply).c_str())}) {
            auto decoded = Basalt::decode<Comment>(top);
            ASSERT_TRUE(decoded.ok()) << decoded.error().description();
            auto e = decoded->validate();
            ASSERT_TRUE(e) << culprit;
            EXPECT_EQ(e->context, culprit == bad ? "/r/x/deep" : "more");
        }
    }
}

TEST(CommentMore, Validation) {
    struct Row {
        std::string text;
        std::string description;  // empty: passes
    };
    for (
        const auto& row : {
            // "_" counts as an incomplete id and name, which is valid only when there are no
            // children.
            Row{more("_", "t1__", "[]"), ""},
            Row{more("_", "t1__", R"(["a"])"),
                "got children but incomplete id ('_') and/or name ('t1__')"},
            Row{more("x", "t3_x", R"(["a"])"),
                R"(name is 'ThingId(type: link (raw: 't3'), identifier: "x")', expected 't1')"},
            Row{more("x", "t1_x", R"(["a"])", "t5_s"),
                R"(parent_id is 'ThingId(type: subreddit (raw: 't5'), identifier: "s")', expected 't3' or 't1')"},
            Row{more("x", "t1_x", "[]"),
                "got 0 children so expected incomplete id (got 'x') and name (got 't1_x')"},
        }) {
        auto node = Basalt::decode<Comment>(row.text);
        ASSERT_TRUE(node.ok()) << row.text;
        ASSERT_TRUE(node->more());
        auto e = node->validate();
        // A passing row expects "", so one column covers both outcomes.
        EXPECT_EQ(e ? e->debugDescription : "", row.description);
        if (e) {
            EXPECT_EQ(e->context, "more");
        }
    }
}

TEST(Comments, DropsAMalformedTopLevelCommentWithOneLogLine) {
    auto document = Basalt::readJSON(TestSupport::fixture("comments-06.json")).value();
    std::string links = Basalt::writeJSON(document.asArray()->front());
    std::string bad = comment("");
    // 12 is the length of "body": "b",. Without a body this third child fails to decode.
    bad.replace(bad.find(R"("body": "b",)"), 12, "");
    std::string second = R"({"kind": "Listing", "data": {"children": [{"kind": "t1", "data": )" +
                         comment("") + R"(}, {"kind": "more", "data": )" +
                         more("x", "t1_x", R"(["x"])") + R"(}, {"kind": "t1", "data": )" + bad +
                         "}]}}";
    Basalt::LogCapture capture;
    auto comments = Basalt::decode<Comments>("[" + links + "," + second + "]");
    ASSERT_TRUE(comments.ok()) << comments.error().description();
    // Two are kept, the valid comment and the placeholder, and the bad one is dropped.
    EXPECT_EQ(comments->comments.size(), 2u);
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_TRUE(capture.lines()[0].message.starts_with(
        "Failed to decode one of the comments in the response: "));
}

TEST(Comments, ResponsesWithoutALinkAreRejected) {
    // Each of these is rejected: an input that is not an array, an empty array, a first listing
    // with no link, and a second element that is not a listing.
    for (
        const char* text :
        {R"({"not": "an array"})", "[]",
         R"([{"kind": "Listing", "data": {"children": []}}, {"kind": "Listing", "data": {"children": []}}])",
         R"([{"kind": "Listing", "data": {"children": [{"kind": "t3", "data": {}}]}}, 1])"}) {
        auto comments = Basalt::decode<Comments>(text);
        EXPECT_FALSE(comments.ok()) << text;
    }
    auto failed = Basalt::decode<Comments>(
        R"([{"kind": "Listing", "data": {"children": [{"kind": "t3", "data": {"x": 1}}]}}, ""])");
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().context.debugDescription,
              R"(Failed to decode link. Raw data: {"x":1})");
}

TEST(MoreComments, ErrorsAreLoggedAndKindsValidated) {
    Basalt::LogCapture capture;
    // An empty errors list decodes to no comments, with no error and no log line.
    auto empty = Basalt::decode<MoreComments>(R"({"json": {"errors": []}})");
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty->comments().empty());
    EXPECT_FALSE(empty->validate());
    EXPECT_TRUE(capture.lines().empty());
    // A non-empty errors list still decodes, but it logs one line that quotes the errors as
    // compact JSON.
    auto errors = Basalt::decode<MoreComments>(R"({"json": {"errors": [["RATELIMIT", "x"]]}})");
    ASSERT_TRUE(errors.ok());
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].message,
              R"(Got an unexpected error inside MoreComments: [["RATELIMIT","x"]])");

    std::string thing =
        R"({"json": {"data": {"things": [{"kind": "t3", "data": )" + comment("") + "}]}}}";
    // A thing of kind t3 among the comments fails validation with the context "moreComments".
    auto wrongKind = Basalt::decode<MoreComments>(thing).value().validate();
    ASSERT_TRUE(wrongKind);
    EXPECT_EQ(wrongKind->context, "moreComments");
    EXPECT_EQ(wrongKind->debugDescription, "got unexpected element kind 'link (raw: 't3')'");
}

TEST(Comments, DeeplyNestedRepliesFailCleanly) {
    std::string text = comment("");
    // Each round wraps the text as the only reply of a new comment, giving 301 nested comments in
    // all.
    for (int i = 0; i < 300; ++i) {
        std::string listing =
            R"({"kind": "Listing", "data": {"children": [{"kind": "t1", "data": )" + text + "}]}}";
        text = comment("", listing.c_str());
    }
    auto deep = Basalt::decode<Comment>(text);
    EXPECT_FALSE(deep.ok());  // past the nesting limit, not a crash
}

}  // namespace
