/*
 * Checks the two JSON readers against each other and against the tree writer. readJSON builds a
 * JSON value tree, while Document::parse builds a flat document whose nodes are reached through
 * NodeRef and whose rawData gives each node's written form. Most tests parse one text both ways
 * and compare, either by decoding a NodeRef with decode<JSON> or by comparing each node's rawData
 * with writeJSON of the tree. Two parameterized suites list inputs both readers must refuse, with
 * the coding path of the fault, and duplicate-key inputs on which both must give the same answer.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>

#include "Basalt/json/Coding.h"
#include "Basalt/json/Document.h"

using namespace Basalt;

namespace {

// Parses with readJSON and records a non-fatal failure carrying the error's description. On
// failure it returns a default JSON, so the checks that follow report mismatches instead of
// stopping the test.
JSON read(std::string_view text) {
    auto result = readJSON(text);
    EXPECT_TRUE(result.ok()) << text << ": " << (result.ok() ? "" : result.error().description());
    return result.ok() ? result.value() : JSON();
}

TEST(JSONReader, ReadsTheSixCases) {
    JSON value = read(R"({"a": 1, "b": [true, null, "x"], "c": {"d": 0.1}})");
    ASSERT_TRUE(value.isObject());
    const auto& object = *value.asObject();
    EXPECT_EQ(object.size(), 3u);
    // Numbers are read as Decimal and compared to Decimal values, not to doubles.
    EXPECT_EQ(object.find("a")->asNumber(), Decimal::fromInteger(1));
    const auto& array = *object.find("b")->asArray();
    ASSERT_EQ(array.size(), 3u);
    EXPECT_EQ(array[0].asBool(), true);
    EXPECT_TRUE(array[1].isNull());
    EXPECT_EQ(*array[2].asString(), "x");
    // 0.1 exactly: one digit, exponent -1, not a binary approximation.
    auto tenth = object.find("c")->asObject()->find("d")->asNumber();
    // ASSERT stops the test before tenth is dereferenced, in case "d" did not read as a number.
    ASSERT_TRUE(tenth);
    EXPECT_EQ(tenth->mantissa(), 1u);
    EXPECT_EQ(tenth->exponent(), -1);
}

// Three members are written but only two remain: the second "k" replaces the first one's value
// rather than adding a member, even though its kind differs.
TEST(JSONReader, LaterDuplicateKeyWins) {
    JSON value = read(R"({"k": 1, "other": 2, "k": "second"})");
    ASSERT_TRUE(value.isObject());
    EXPECT_EQ(value.asObject()->size(), 2u);
    const JSON* k = value.asObject()->find("k");
    ASSERT_TRUE(k);
    ASSERT_TRUE(k->isString());
    EXPECT_EQ(*k->asString(), "second");
}

TEST(JSONReader, KindsAreNotConfused) {
    EXPECT_TRUE(read("{}").isObject());
    EXPECT_TRUE(read("[]").isArray());
    EXPECT_TRUE(read(R"("123")").isString());
    EXPECT_TRUE(read("123").isNumber());
    EXPECT_TRUE(read("true").isBool());
    EXPECT_TRUE(read(" null ").isNull());
    // An empty string, an empty array and an empty object each read as their own kind, never as
    // null.
    EXPECT_FALSE(read(R"("")").isNull());
    EXPECT_FALSE(read("[]").isNull());
    EXPECT_FALSE(read("{}").isNull());
    // asString on a number answers empty rather than converting the number to text.
    EXPECT_FALSE(read("1").asString());
}

TEST(JSONReader, UnescapesStrings) {
    EXPECT_EQ(*read(R"("a\"b\\c\/d\n\u00e9\ud83d\ude00")").asString(),
              "a\"b\\c/d\n\xC3\xA9\xF0\x9F\x98\x80");
}

// A lone surrogate escape cannot be UTF-8; refusing it would lose the whole response for one
// character, so it reads as U+FFFD, in both readers, in values and in keys.
TEST(JSONReader, LoneSurrogatesReadAsTheReplacementCharacter) {
    const std::string replacement = "\xEF\xBF\xBD";
    struct Row {
        const char* text;
        std::string expected;
    };
    // Rows cover a lone high half, a lone low half, and a high half before a non-surrogate escape,
    // which still reads as its own character. They also cover a high half before a full pair,
    // where only the first becomes U+FFFD, and two lone halves split by another escape.
    for (const auto& row : {
             Row{R"("\ud800")", replacement},
             Row{R"("\udc00x")", replacement + "x"},
             Row{R"("a\ud800\u0041")", "a" + replacement + "A"},
             Row{R"("\ud800\ud83d\ude00")", replacement + "\xF0\x9F\x98\x80"},
             Row{R"("\udbff\n\udfff")", replacement + "\n" + replacement},
         }) {
        auto tree = readJSON(row.text);
        ASSERT_TRUE(tree.ok()) << row.text << ": " << tree.error().description();
        EXPECT_EQ(*tree->asString(), row.expected) << row.text;
        // The flat document's string is compared directly, without decoding it to a tree.
        auto document = Document::parse(row.text);
        ASSERT_TRUE(document.ok()) << row.text << ": " << document.error().description();
        EXPECT_EQ(document->root().asString(), row.expected) << row.text;
    }
    // Lone halves in a key must be replaced the same way, so that lookup by the replaced spelling
    // finds the member.
    const char* keyed = R"({"k\ud800": 1, "other": "\udc00"})";
    auto tree = readJSON(keyed);
    ASSERT_TRUE(tree.ok()) << tree.error().description();
    EXPECT_TRUE(tree->asObject()->find("k" + replacement));
    auto document = Document::parse(keyed);
    ASSERT_TRUE(document.ok());
    EXPECT_TRUE(document->root().find("k" + replacement));
    EXPECT_EQ(document->root().find("other")->asString(), replacement);
}

TEST(JSONReader, KeepsDeepButAllowedNesting) {
    // Exactly maxJSONDepth nested arrays are accepted by both readers; one level more is refused,
    // as TooDeep and DeepNestingErrorNamesThePath show.
    std::string text = std::string(maxJSONDepth, '[') + std::string(maxJSONDepth, ']');
    EXPECT_TRUE(readJSON(text).ok());
    EXPECT_TRUE(Document::parse(text).ok());
}

// Decoding the flat root must give what readJSON built, for duplicate keys, escapes, nested empty
// containers and a scalar at the root.
TEST(Document, HoldsTheSameValueAsTheTree) {
    for (const char* text :
         {R"({"a": 1, "b": [true, null, "x\né"], "c": {"d": 0.1}, "a": 2})", "[]", "{}",
          R"("only text")", "-12.5e3", "true", " null ", R"([{"k": [[], {}]}])"}) {
        auto document = Document::parse(text);
        ASSERT_TRUE(document.ok()) << text;
        EXPECT_EQ(decode<JSON>(document->root()).value(), read(text)) << text;
    }
}

// The large object has forty keys k0 to k39 plus a second "k7", and the small one has three
// members. In both, find must return the later "k7". forEachMember must visit the duplicate once,
// for example 40 members for the large object, matching the tree's size.
TEST(Document, FindsMembersOfSmallAndLargeObjectsLaterDuplicateFirst) {
    std::string large = "{";
    for (int i = 0; i < 40; ++i)
        large += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ",";
    large += R"("k7": "again"})";
    for (const std::string& text : {large, std::string(R"({"a": 1, "k7": 2, "k7": "again"})")}) {
        auto document = Document::parse(text).value();
        auto root = document.root();
        ASSERT_TRUE(root.find("k7"));
        EXPECT_EQ(root.find("k7")->asString(), "again");
        EXPECT_FALSE(root.find("missing"));
        int members = 0;
        root.forEachMember([&](std::string_view, NodeRef) { ++members; });
        EXPECT_EQ(members, int(read(text).asObject()->size()));
    }
}

// The flat document writes what the tree writer writes, node for node: escapes (one right
// before a quote-like tail), numbers written longer than their source, a later duplicate key,
// a lone surrogate, keys that need escaping. Keys stand in order, as the tree writer sorts them.
TEST(Document, WritesEachNodeAsTheTreeWriterDoes) {
    for (const char* text :
         {R"({"a": "\n\"a", "b": "x\\", "c": "\u00e9\t", "d\"q": 1e21, "e": 1.5e-30})",
          R"([1e5, -0.0, 12345678901234567890123, "\ud800", "plain", true, false, null])",
          R"([-0, 0, 1200, -7, 123456789012345678, 100000000000000000000000, 0.50, 3E2])",
          R"({"k": 1, "k": {"n": [{}, []]}, "s": "tab\tand \"quote\" \/ \b\f\r"})",
          R"("only \"text\"")", "  42  "}) {
        auto document = Document::parse(text);
        ASSERT_TRUE(document.ok()) << text;
        const JSON tree = read(text);
        // A node's rawData is its written form; for the root it must equal writeJSON of the whole
        // tree.
        EXPECT_EQ(document->rawData(document->root().index()).view(), writeJSON(tree)) << text;
        // For an object root each member is looked up by its decoded key, so a key written with an
        // escape, such as d\"q, must still be found.
        if (auto members = tree.asObject()) {
            for (const auto& [key, member] : *members) {
                const auto node = document->root().find(key);
                ASSERT_TRUE(node) << key;
                EXPECT_EQ(document->rawData(node->index()).view(), writeJSON(member)) << key;
            }
        }
    }
}

// Every node under `node` is written as the tree writer writes its value.
void expectEachNodeWrittenAsTheTree(const Document& document, NodeRef node) {
    // Decodes the node, compares its written form, then recurses. Array elements are reached by
    // index and object members through forEachMember, so every node at every depth is checked.
    auto value = decode<JSON>(node);
    ASSERT_TRUE(value.ok());
    EXPECT_EQ(document.rawData(node.index()).view(), writeJSON(value.value()));
    // isArray is tested in the loop condition, so size and element are asked only of arrays.
    for (std::uint32_t i = 0; node.isArray() && i < node.size(); ++i) {
        expectEachNodeWrittenAsTheTree(document, node.element(i));
    }
    node.forEachMember([&](std::string_view, NodeRef member) {
        expectEachNodeWrittenAsTheTree(document, member);
    });
}

// An object with a duplicate key is written without the earlier member, however much that member
// held and however deep the object lies, and what follows it is written where it now stands.
// Keys that share their first eight bytes, or differ only past a zero byte, stay apart; an
// escaped key is the same key as its plain spelling.
TEST(Document, WritesObjectsWithDuplicateKeysWithoutTheEarlierMember) {
    // Keys k10 to k39 each hold 0, except k17. Its first member holds a nested object and array,
    // and it then appears again holding [true], so the dropped member spans several nodes. k40
    // then ends the object with a nested object that has its own duplicate "x".
    std::string large = "{";
    for (int i = 10; i < 40; ++i) {
        const std::string key = "\"k" + std::to_string(i) + "\": ";
        large += key + (i == 17 ? R"({"deep": [1, {"e": null}]}, )" + key + "[true]" : "0") + ",";
    }
    large += R"("k40": {"x": [1, {"y": 2}], "x": "later"}})";
    // Rows cover duplicates at several depths, an escaped spelling of "k7", and long keys sharing
    // their first eight bytes. The last row has "a", "a\0" and "ab", which differ only past a zero
    // byte.
    for (const std::string& text :
         {std::string(R"({"a": {"x": [1, {"y": 2}], "x": "later"}, "b": [{"k": {"n": [1]}, "k": 2},
              3], "c": "after"})"),
          large, std::string(R"([{"k7": 1, "k\u0037": {"z": 2}}, {"a": {"a": {"a": 1, "a": 2}}}])"),
          std::string(
              R"({"subreddit": 1, "subreddit_id": {"n": 2}, "subreddit_id": 3, "subreddit_ix": 5,
              "subreddit_name_prefixed": 4})"),
          std::string(R"({"a": 1, "a\u0000": 2, "ab": 3})")}) {
        SCOPED_TRACE(text);
        auto document = Document::parse(text);
        ASSERT_TRUE(document.ok());
        EXPECT_EQ(document->rawData(document->root().index()).view(), writeJSON(read(text)));
        expectEachNodeWrittenAsTheTree(*document, document->root());
    }
    // A string_view with an explicit length of 2 is needed for "a\0", because a plain literal
    // would end at the zero byte and look up "a".
    auto shortKeys = Document::parse(R"({"a": 1, "a\u0000": 2, "ab": 3})").value();
    EXPECT_EQ(shortKeys.root().find("a")->asNumber(), Decimal::fromInteger(1));
    EXPECT_EQ(shortKeys.root().find(std::string_view("a\0", 2))->asNumber(),
              Decimal::fromInteger(2));
}

// A thread's next document takes over the buffers of its last one: nothing of an earlier
// document, larger, failed, still alive or from another thread, shows through.
TEST(Document, ReusedBuffersLeaveNoTraceOfEarlierDocuments) {
    // 2000 small objects followed by a final 0 make a document far larger than the small one.
    std::string large = "[";
    for (int i = 0; i < 2000; ++i) large += R"({"key": "value )" + std::to_string(i) + "\"},";
    large += "0]";
    // Beyond what a thread keeps: its buffers are freed rather than kept.
    const std::string huge = "[" + std::string(5 << 20, ' ') + R"("far", 1])";
    const std::string small = R"({"b": [1, "two"], "a": {"c": null}})";
    // Keys stay in source order ("b" before "a") in the flat document's written form, so this
    // compares against a literal rather than writeJSON.
    const std::string smallWritten = R"({"b":[1,"two"],"a":{"c":null}})";
    auto expectSmall = [&](const Document& document) {
        auto root = document.root();
        ASSERT_TRUE(root.find("b"));
        EXPECT_EQ(root.find("b")->element(1).asString(), "two");
        EXPECT_EQ(document.rawData(root.index()).view(), smallWritten);
        EXPECT_EQ(document.rawData(root.find("a")->index()).view(), R"({"c":null})");
    };
    // Each earlier input is parsed and dropped just before small is parsed: one large, one huge
    // and one truncated that fails. If anything of those buffers showed through, small's lookups
    // or written form would differ.
    for (const std::string& earlier : {large, huge, std::string(R"({"a": [1, })")}) {
        { auto discarded = Document::parse(earlier); }
        auto document = Document::parse(small);
        ASSERT_TRUE(document.ok());
        expectSmall(*document);
    }
    // first stays alive while second is parsed. Its last element must still read correctly
    // afterwards, so a live document's buffers are not taken over.
    auto first = Document::parse(large).value();
    auto second = Document::parse(small).value();
    expectSmall(second);
    EXPECT_EQ(first.root().element(1999).find("key")->asString(), "value 1999");
    std::optional<Document> fromAnotherThread;
    // A document parsed on another thread is destroyed on this one; the next parse here must still
    // be correct.
    std::thread([&] { fromAnotherThread = Document::parse(large).value(); }).join();
    fromAnotherThread.reset();
    expectSmall(Document::parse(small).value());
    // The parse result is a temporary that lives to the end of the statement, so root and element
    // are read while it exists.
    EXPECT_EQ(Document::parse(huge)->root().element(0).asString(), "far");
}

struct BadInput {
    const char* name;
    std::string text;
    std::string path;                  // the coding path printed, where the fault is
    bool flatDocumentKeepsIt = false;  // a number beyond Decimal, for a reader of it to refuse
    // Names each case by its name in gtest output instead of dumping its fields.
    friend void PrintTo(const BadInput& b, std::ostream* out) { *out << b.name; }
};

// A path of "*" skips the path check, for faults whose exact path the test does not fix.
const std::string anyPath = "*";

class JSONReaderRejects : public ::testing::TestWithParam<BadInput> {};

TEST_P(JSONReaderRejects, WithADataCorruptedErrorAndItsPath) {
    auto result = readJSON(GetParam().text);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind, DecodingError::Kind::dataCorrupted);
    if (GetParam().path != anyPath) {
        EXPECT_EQ(formatCodingPath(result.error().context.codingPath), GetParam().path);
    }
    // Every refusal must carry a non-empty debug description.
    EXPECT_FALSE(result.error().context.debugDescription.empty());
}

TEST_P(JSONReaderRejects, AndSoDoesTheFlatDocument) {
    auto document = Document::parse(GetParam().text);
    // The flat document keeps numbers Decimal cannot hold; the refusal then comes when such a node
    // is decoded, as ReadersAgreeOnDuplicates shows.
    if (GetParam().flatDocumentKeepsIt) {
        EXPECT_TRUE(document.ok());
        return;
    }
    ASSERT_FALSE(document.ok());
    EXPECT_EQ(document.error().kind, DecodingError::Kind::dataCorrupted);
    if (GetParam().path != anyPath) {
        EXPECT_EQ(formatCodingPath(document.error().context.codingPath), GetParam().path);
    }
}

// Builds depth opening brackets followed by as many closing ones.
std::string nested(int depth) {
    return std::string(std::size_t(depth), '[') + std::string(std::size_t(depth), ']');
}

// Paths use dots for members and [i] for elements, such as a[1].b[2]. An empty path marks faults
// reported at the root, including TruncatedString and InvalidUTF8 even though their string lies
// inside member "a". FarTooDeep, with a million levels, must still end in a dataCorrupted error.
INSTANTIATE_TEST_SUITE_P(
    Inputs, JSONReaderRejects,
    ::testing::Values(
        BadInput{"Empty", "", ""}, BadInput{"Blank", "  \n", ""},
        BadInput{"TruncatedObject", R"({"a": [1, 2)", "a"},
        BadInput{"TruncatedString", R"({"a": "abc)", ""},
        BadInput{"TrailingDocument", R"({"a":1}{"b":2})", ""},
        BadInput{"TrailingGarbage", R"([1] x)", ""}, BadInput{"TrailingScalar", "1 2", ""},
        BadInput{"ScalarList", "1,2", ""}, BadInput{"LeadingZero", R"({"n": 01})", "n"},
        BadInput{"BareDot", R"({"a": {"n": 1.}})", "a.n"},
        BadInput{"LettersInNumber", R"([0, 123abc])", "[1]"}, BadInput{"RootBadNumber", "01", ""},
        BadInput{"InvalidUTF8", "{\"a\": \"\xC3\x28\"}", ""},
        BadInput{"BadEscape", R"(["\x"])", "[0]"},
        BadInput{"ShortUnicodeEscape", R"(["ab\u12"])", "[0]"},
        BadInput{"BadEscapeAfterLoneSurrogate", R"(["\ud800\q"])", "[0]"},
        BadInput{"TooDeep", nested(maxJSONDepth + 1), anyPath},
        BadInput{"FarTooDeep", nested(1'000'000), anyPath},
        BadInput{"TooManyDigits", R"({"list": [{"n": 123456789012345678901234567890123456789}]})",
                 "list[0].n", true},
        BadInput{"ExponentTooLarge", R"({"n": 1e200})", "n", true},
        BadInput{"ControlCharacter", "[\"a\x01b\"]", anyPath},
        BadInput{"DeepPath", R"({"a": [0, {"b": [1, 2, tru]}]})", "a[1].b[2]"},
        BadInput{"BadLiteral", R"([tru])", "[0]"}, BadInput{"NullTypo", R"([nulll])", "[0]"},
        BadInput{"SingleQuotes", R"({'a': 1})", ""}),
    [](const auto& info) { return info.param.name; });

// Duplicate keys meet numbers beyond Decimal's range: a member a later duplicate replaces is
// never read, so its number fails neither reader; one that stays fails both, at the same place.
struct DuplicateCase {
    const char* name;
    std::string text;
    std::optional<std::string> value;  // JSON of the value both read; none: both refuse
    std::string path = {};             // where both refuse
    // Names each case by its name in gtest output.
    friend void PrintTo(const DuplicateCase& c, std::ostream* out) { *out << c.name; }
};

// Writes "k", then twenty members m0 to m19, then "k" again. That is 22 members in the text and 21
// after the duplicate is dropped, enough for a large object.
std::string largeObjectWithDuplicate(const std::string& first, const std::string& later) {
    std::string text = "{\"k\": " + first;
    for (int i = 0; i < 20; ++i) text += ", \"m" + std::to_string(i) + "\": " + std::to_string(i);
    return text + ", \"k\": " + later + "}";
}

class ReadersAgreeOnDuplicates : public ::testing::TestWithParam<DuplicateCase> {};

TEST_P(ReadersAgreeOnDuplicates, TreeAndFlatDocumentGiveOneAnswer) {
    const auto& c = GetParam();
    auto tree = readJSON(c.text);
    auto document = Document::parse(c.text);
    // Document::parse must succeed on every case, since it keeps out-of-range numbers; refusals
    // are expected only from readJSON and from decode.
    ASSERT_TRUE(document.ok()) << document.error().description();
    auto flat = decode<JSON>(document->root());
    if (c.value) {
        ASSERT_TRUE(tree.ok()) << tree.error().description();
        ASSERT_TRUE(flat.ok()) << flat.error().description();
        EXPECT_EQ(tree.value(), read(*c.value));
        EXPECT_EQ(flat.value(), tree.value());
        // Re-reading the flat root's written form must give the tree too, so the replaced member
        // and its out-of-range number are not written.
        EXPECT_EQ(read(document->rawData(document->root().index()).view()), tree.value());
        return;
    }
    ASSERT_FALSE(tree.ok());
    ASSERT_FALSE(flat.ok());
    EXPECT_EQ(formatCodingPath(tree.error().context.codingPath), c.path);
    EXPECT_EQ(formatCodingPath(flat.error().context.codingPath), c.path);
    // Both readers must refuse at the same path with the same debug description.
    EXPECT_EQ(tree.error().context.debugDescription, flat.error().context.debugDescription);
}

// ReplacedInALargeObject expects "x" in both places, because the first "k" is replaced.
// NoDuplicate shows that 1e-999 is refused as well.
INSTANTIATE_TEST_SUITE_P(
    Inputs, ReadersAgreeOnDuplicates,
    ::testing::Values(
        DuplicateCase{"ReplacedByANumber", R"({"":3e333,"":1})", R"({"":1})"},
        DuplicateCase{"ReplacedByAnotherKind", R"({"a": 1e999, "b": 2, "a": null})",
                      R"({"b":2,"a":null})"},
        DuplicateCase{"ReplacedObjectHoldingOne", R"({"a": {"b": [1, 1e999]}, "a": 2})",
                      R"({"a":2})"},
        DuplicateCase{"ReplacedUnderAnEscapedSpelling", R"({"\u0061": 1e999, "a": 0})",
                      R"({"a":0})"},
        DuplicateCase{"ReplacedInALargeObject", largeObjectWithDuplicate("1e999", "\"x\""),
                      largeObjectWithDuplicate("\"x\"", "\"x\"")},
        DuplicateCase{"LaterDuplicateBeyondInALargeObject", largeObjectWithDuplicate("0", "1e999"),
                      std::nullopt, "k"},
        DuplicateCase{"ReplacedInNestedObjects",
                      R"([{"k": {"n": 1e999, "n": 1}}, {"k": 1e999, "k": {}}])",
                      R"([{"k":{"n":1}},{"k":{}}])"},
        DuplicateCase{"LaterDuplicateBeyond", R"({"a": 1, "a": 3e333})", std::nullopt, "a"},
        DuplicateCase{"BothDuplicatesBeyond", R"({"a": 1e999, "a": 2e999})", std::nullopt, "a"},
        DuplicateCase{"AnotherMemberBeyond", R"({"a": 1e999, "b": 2e999, "a": 0})", std::nullopt,
                      "b"},
        DuplicateCase{"ReplacingValueHoldsOne", R"({"a": 1, "a": {"b": 1e999, "b": 1e999}})",
                      std::nullopt, "a.b"},
        DuplicateCase{"ArrayAfterAReplacedOne", R"([{"k": 1e999, "k": 1}, 1e999])", std::nullopt,
                      "[1]"},
        DuplicateCase{"NoDuplicate", R"({"a": 0, "b": [1e-999]})", std::nullopt, "b[0]"},
        DuplicateCase{"Root", "1e999", std::nullopt, ""}),
    [](const auto& info) { return info.param.name; });

// At maxJSONDepth + 1 levels the fault lies inside maxJSONDepth arrays, so the coding path holds
// that many entries.
TEST(JSONReader, DeepNestingErrorNamesThePath) {
    auto result = readJSON(nested(maxJSONDepth + 1));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().context.codingPath.size(), std::size_t(maxJSONDepth));
}

TEST(JSONWriter, WritesCompactlyAndReadsBackEqual) {
    const char* text = R"({ "b" : [ true , null, "line\nbreak \"q\" \u0001" ],
                          "a" : { "n" : -0.1, "big": 12345678901234567890 }, "e": {}, "f": [] })";
    JSON value = read(text);
    std::string written = writeJSON(value);
    EXPECT_EQ(
        written,
        R"({"a":{"big":12345678901234567890,"n":-0.1},"b":[true,null,"line\nbreak \"q\" \u0001"],"e":{},"f":[]})");
    EXPECT_EQ(read(written), value);
}

TEST(JSONWriter, KeepsUnicodeAsUTF8) {
    EXPECT_EQ(writeJSON(read(R"(["caf\u00e9 / ok"])")), "[\"caf\xC3\xA9 / ok\"]");
}

// After object changes, copy still holds "v": a JSON built from a JSONObject does not follow later
// changes to it, and a copy of the JSON equals its source.
TEST(JSONValue, CopiesAreIndependent) {
    JSONObject object;
    object.set("k", JSON("v"));
    JSON original(object);
    JSON copy = original;
    object.set("k", JSON("changed"));
    EXPECT_EQ(*copy.asObject()->find("k")->asString(), "v");
    EXPECT_EQ(copy, original);
}

}  // namespace
