/*
 * Tests thing identifiers, listing decoding and validation, subreddit records and the sort-order
 * vocabularies. An identifier splits at its first underscore into a type and an identifier. A
 * listing keeps a child that fails to decode as a failure carrying its raw data, so one bad child
 * never loses the page, but an error in the envelope itself does. Validation reports wrong kinds
 * and cursors as values after a decode that succeeded. Shared helpers build a subreddit body and
 * wrap children in a listing envelope.
 */
#include <gtest/gtest.h>

#include "Basalt/log/LogCapture.h"
#include "Threadwork/model/Comment.h"
#include "Threadwork/model/Subreddit.h"

using namespace Threadwork;
using Basalt::DecodingError;

namespace {

TEST(ThingId, ParsesAtTheFirstUnderscore) {
    struct Row {
        const char* text;
        ThingType type;
        const char* identifier;
    };
    // The split keeps everything after the first underscore, so "t1_abc_def" gives identifier
    // "abc_def". An empty prefix, or an unknown one like "t9", gives an unknown type carrying that
    // prefix, and rawValue rebuilds the original text exactly.
    for (const auto& row :
         {Row{"t3_abc", ThingType::Case::link, "abc"},
          Row{"t1_abc_def", ThingType::Case::comment, "abc_def"},
          Row{"_abc", ThingType::unknown(""), "abc"}, Row{"t3_", ThingType::Case::link, ""},
          Row{"t9_x", ThingType::unknown("t9"), "x"}, Row{"more_x", ThingType::Case::more, "x"}}) {
        auto id = ThingId::fromRawValue(row.text);
        ASSERT_TRUE(id) << row.text;
        EXPECT_EQ(id->type, row.type) << row.text;
        EXPECT_EQ(id->identifier, row.identifier) << row.text;
        EXPECT_EQ(id->rawValue(), row.text);
    }
    // Text with no underscore at all is the one case here that fails to parse.
    EXPECT_FALSE(ThingId::fromRawValue("abc"));
    // The invalid id prints as a lone underscore, and that parses back to an unknown type with an
    // empty prefix.
    EXPECT_EQ(ThingId::invalid().rawValue(), "_");
    EXPECT_EQ(ThingId::fromRawValue(ThingId::invalid().rawValue())->type, ThingType::unknown(""));
}

TEST(ThingId, PrintedForms) {
    EXPECT_EQ(ThingType(ThingType::Case::link).debugDescription(), "link (raw: 't3')");
    EXPECT_EQ(ThingType::fromRawValue("t9").debugDescription(), "t9 (raw: 't9')");
    EXPECT_EQ(ThingId::fromRawValue("t1_abc")->printed(),
              R"(ThingId(type: comment (raw: 't1'), identifier: "abc"))");
    EXPECT_EQ(ValidationError::inconsistency("best", "kind is 't1', expected 't3'")
                  .localizedDescription(),
              R"(inconsistency(context: "best", debugDescription: "kind is 't1', expected 't3'"))");
}

TEST(ThingId, ReadingTextWithoutUnderscoreFails) {
    // A JSON string goes through the same parse, so a missing underscore comes out as a
    // dataCorrupted decoding error.
    auto id = Basalt::decode<ThingId>(R"("abc")");
    ASSERT_FALSE(id.ok());
    EXPECT_EQ(id.error().kind, DecodingError::Kind::dataCorrupted);
    EXPECT_EQ(id.error().context.debugDescription, "invalid thing id 'abc'");
}

// Each call overwrites the one static string, so the returned pointer holds only until the next
// call, and callers make a std::string of it before calling again. `extra` is spliced in before
// the closing brace, so it must begin with a comma.
const char* subreddit(const char* name, const char* extra = "") {
    static std::string text;
    text = std::string(R"({"created_utc": 1.5, "description": "d", "display_name": "x",
        "display_name_prefixed": "r/x", "id": "2qh1i", "name": ")") +
           name +
           R"(", "public_description": "p", "subscribers": 3, "title": "t", "url": "/r/x/")" +
           extra + "}";
    return text.c_str();
}

// `cursors`, when given, is spliced in ahead of "children", so it must end with a comma, as in
// "after": null followed by a comma.
std::string listingOf(const std::string& children, const char* cursors = "") {
    return R"({"kind": "Listing", "data": {)" + std::string(cursors) + R"("children": [)" +
           children + "]}}";
}

TEST(Listing, OneBadChildDoesNotLoseThePage) {
    // The bad child lacks most of a subreddit's keys, so it decodes as a failure that holds its
    // raw data in compact form.
    std::string bad = R"({"kind": "t5", "data": {"id": "broken"}})";
    std::string good = std::string(R"({"kind": "t5", "data": )") + subreddit("t5_2qh1i") + "}";
    auto listing = Basalt::decode<Listing<Subreddit>>(
        listingOf(good + "," + bad + "," + good, R"("after": null, )"));
    ASSERT_TRUE(listing.ok()) << listing.error().description();
    ASSERT_EQ(listing->data.children.size(), 3u);
    EXPECT_FALSE(listing->data.after);
    EXPECT_FALSE(listing->data.before);
    const auto* failure = listing->data.children[1].data.failure();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->rawData, R"({"id":"broken"})");

    // extractElements drops the failure and logs it once, with the error kind at the start and the
    // raw data at the end.
    Basalt::LogCapture capture;
    EXPECT_EQ(extractElements(listing->data.children).size(), 2u);
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_TRUE(capture.lines()[0].message.starts_with(
        "Failed to decode one of the elements in the response: keyNotFound"));
    EXPECT_TRUE(capture.lines()[0].message.ends_with("\nRaw data: {\"id\":\"broken\"}"));
}

// A number no Decimal holds, or a lone surrogate, in one child loses that child at most.
TEST(Listing, OddNumbersAndLoneSurrogatesDoNotLoseThePage) {
    // Replaces the first occurrence of `from` in a copy of the body and wraps the result as a t5
    // child; `from` must be present.
    auto child = [](std::string text, const char* from, const char* to) {
        text.replace(text.find(from), std::string(from).size(), to);
        return R"({"kind": "t5", "data": )" + text + "}";
    };
    const std::string plain = subreddit("t5_a");
    const std::string children =
        child(plain, R"("subscribers": 3)", R"("subscribers": 1e300)") + "," +
        child(plain, R"("created_utc": 1.5)",
              R"("created_utc": 1.1234567890123456789012345678901234567890)") +
        "," + child(plain, R"("title": "t")", R"("title": "a\ud800b")") + "," +
        R"({"kind": "t5", "data": )" + plain + "}";
    Basalt::LogCapture capture;
    auto listing = Basalt::decode<Listing<Subreddit>>(listingOf(children));
    ASSERT_TRUE(listing.ok()) << listing.error().description();
    ASSERT_EQ(listing->data.children.size(), 4u);

    // 1e300 overflows the subscriber count, so the first child fails with a coding path that
    // reaches that field, and it keeps its raw data.
    const auto* failure = listing->data.children[0].data.failure();
    ASSERT_TRUE(failure);
    EXPECT_EQ(formatCodingPath(failure->error.context.codingPath),
              "data.children[0].data.subscribers");
    ASSERT_TRUE(failure->rawData);
    EXPECT_NE(failure->rawData->view().find(R"("subscribers":1e300)"), std::string_view::npos);

    // Extra decimal digits are rounded to the nearest double; the child is not rejected.
    const auto* precise = listing->data.children[1].data.value();
    ASSERT_TRUE(precise);
    EXPECT_DOUBLE_EQ(precise->created_utc, 1.1234567890123457);
    const auto* replaced = listing->data.children[2].data.value();
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->title,
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_TRUE(listing->data.children[3].data.value());
    // Three of the four children are kept: only the overflowing one is lost.
    EXPECT_EQ(extractElements(listing->data.children).size(), 3u);
}

TEST(Listing, EnvelopeErrorsFailThePage) {
    std::string good = std::string(R"({"kind": "t5", "data": )") + subreddit("t5_a") + "}";
    // A cursor with no underscore is not a thing id, so the whole listing fails. A child with no
    // kind fails it too, and so does an envelope whose kind is not "Listing".
    EXPECT_FALSE(
        Basalt::decode<Listing<Subreddit>>(listingOf(good, R"("after": "nounderscore", )")).ok());
    EXPECT_FALSE(Basalt::decode<Listing<Subreddit>>(listingOf(R"({"data": {}})")).ok());
    auto wrongKind = R"({"kind": "Thing", "data": {"children": []}})";
    EXPECT_FALSE(Basalt::decode<Listing<Subreddit>>(wrongKind).ok());
}

TEST(Listing, ValidationChecksCursorsAndKinds) {
    std::string good = std::string(R"({"kind": "t5", "data": )") + subreddit("t5_a") + "}";
    // Decoding accepts a cursor of the wrong type; only validate reports it, naming the type found
    // and the type expected.
    auto afterComment =
        Basalt::decode<Listing<Subreddit>>(listingOf(good, R"("after": "t1_x", )")).value();
    EXPECT_EQ(afterComment.validate()->debugDescription,
              "after is 'comment (raw: 't1')', expected 't5'");
    std::string wrongKind = std::string(R"({"kind": "t3", "data": )") + subreddit("t5_a") + "}";
    // A child whose kind is t3 still decodes; validation flags the kind, with context "best".
    auto kind = Basalt::decode<Listing<Subreddit>>(listingOf(wrongKind)).value().validate();
    ASSERT_TRUE(kind);
    EXPECT_EQ(kind->context, "best");
    EXPECT_EQ(kind->debugDescription, "kind is 't3', expected 't5'");
}

TEST(ListingOrEmptyString, AcceptsAnyTextAndRejectsOtherKinds) {
    // Any string, empty or not, reads as an empty listing. Other JSON types fail, and the
    // underlying error is kept.
    EXPECT_TRUE(Basalt::decode<ListingOrEmptyString<Comment>>(R"("")")->value.empty());
    EXPECT_TRUE(Basalt::decode<ListingOrEmptyString<Comment>>(R"("x")")->value.empty());
    auto number = Basalt::decode<ListingOrEmptyString<Comment>>("5");
    ASSERT_FALSE(number.ok());
    EXPECT_EQ(number.error().context.debugDescription,
              "failed to parse as empty string or Element of kind 'nil'");
    EXPECT_TRUE(number.error().context.underlyingError);
}

TEST(Subreddit, ReadsAndValidates) {
    // "t2_x" is an account id. Decoding succeeds and reads the null description_html as absent,
    // but validation reports the wrong type under the prefixed display name.
    auto s = Basalt::decode<Subreddit>(subreddit("t2_x", R"(, "description_html": null)"));
    ASSERT_TRUE(s.ok()) << s.error().description();
    EXPECT_FALSE(s->description_html);
    EXPECT_TRUE(s->rawData);
    auto e = s->validate();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->context, "r/x");
    EXPECT_EQ(e->debugDescription,
              R"(name is 'ThingId(type: account (raw: 't2'), identifier: "x")', expected 't5')");
}

TEST(Vocabulary, CaseListsAndCommentSort) {
    EXPECT_EQ(allSubredditSortOrders.size(), 5u);
    EXPECT_EQ(allSubredditSortOrders.front(), SubredditSortOrder::hot);
    EXPECT_EQ(allFrontpageSortOrders.size(), 6u);
    EXPECT_EQ(allFrontpageSortOrders.front(), FrontpageSortOrder::best);
    // An unknown value like "blend" still decodes; only validate reports it.
    EXPECT_EQ(Basalt::decode<CommentSortOrder>(R"("qa")").value(), CommentSortOrder::Case::qa);
    auto odd = Basalt::decode<CommentSortOrder>(R"("blend")").value().validate();
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->context, "comment_sort_order");
    EXPECT_EQ(odd->debugDescription, "comment_sort_order got unknown value 'blend'");
}

}  // namespace
