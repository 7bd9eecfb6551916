/*
 * Tests the decoder built on Basalt's flat JSON document. Types decode themselves through keyed
 * and unkeyed containers, and the first failure becomes a DecodingError with a kind and a coding
 * path. Decoded records can also be taken back as compact raw text, with byte ranges for
 * individual members. Further tests cover isolated attempts, quiet tries, numbers that Decimal
 * cannot hold, and encoding back to text.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Basalt/json/Coding.h"

using namespace Basalt;

namespace {

// Flair needs "text". "color" may be absent or null, both of which leave it empty.
struct Flair {
    static constexpr const char* typeName = "Flair";
    std::string text;
    std::optional<std::string> color;

    static Flair decode(Decoder& decoder) {
        auto c = decoder.keyedContainer();
        Flair f;
        f.text = c.decode<std::string>("text");
        f.color = c.decodeOptional<std::string>("color");
        return f;
    }
};

// Post reads each member through a typed reader. Only if every member succeeded does it also keep
// the whole record as raw data.
struct Post {
    static constexpr const char* typeName = "Post";
    std::string title;
    std::int64_t score = 0;
    std::uint32_t comments = 0;
    double ratio = 0;
    bool over18 = false;
    std::vector<Flair> flairs;
    std::optional<RawData> rawData;

    static Post decode(Decoder& decoder) {
        auto c = decoder.keyedContainer();
        Post p;
        p.title = c.decode<std::string>("title");
        p.score = c.decode<std::int64_t>("score");
        p.comments = c.decode<std::uint32_t>("num_comments");
        p.ratio = c.decode<double>("upvote_ratio");
        p.over18 = c.decode<bool>("over_18");
        p.flairs = c.decode<std::vector<Flair>>("flairs");
        // Once a member has failed, the decoder holds the error and the partial Post is returned
        // without raw data; decode<Post> then reports that error.
        if (decoder.failed()) return p;
        auto raw = decoder.decodeAsRawData();
        if (raw) p.rawData = raw.value();
        return p;
    }
};

// The well-formed record that every failing case edits.
constexpr const char* goodPost = R"({"title": "Hello", "score": -3, "num_comments": 7,
    "upvote_ratio": 0.97, "over_18": false,
    "flairs": [{"text": "a", "color": null}, {"text": "b", "color": "#fff"}]})";

TEST(Decoder, ReadsARecordWithNestedRecords) {
    auto post = decode<Post>(goodPost);
    ASSERT_TRUE(post.ok()) << post.error().description();
    EXPECT_EQ(post->title, "Hello");
    EXPECT_EQ(post->score, -3);
    EXPECT_EQ(post->comments, 7u);
    EXPECT_DOUBLE_EQ(post->ratio, 0.97);
    ASSERT_EQ(post->flairs.size(), 2u);
    EXPECT_FALSE(post->flairs[0].color);
    EXPECT_EQ(post->flairs[1].color, "#fff");
    // The raw data is the record written anew, and reads back as the same value.
    ASSERT_TRUE(post->rawData);
    // goodPost has spaces and the raw data has none, so the raw data is written anew rather than
    // sliced from the input.
    EXPECT_EQ(post->rawData->view().find(' '), std::string::npos);
    EXPECT_EQ(readJSON(post->rawData->view()).value(), readJSON(goodPost).value());
}

// A failing case: the first occurrence of `replace` in goodPost is swapped for `with`. The result
// must fail with `kind` at `path`, where an empty path means the root record.
struct Case {
    const char* name;
    std::string replace;  // member text substituted into goodPost
    std::string with;
    DecodingError::Kind kind;
    std::string path;
    friend void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }
};

// Only the first occurrence is replaced. EXPECT_NE marks a case whose text is not in goodPost.
std::string substitute(std::string text, const std::string& from, const std::string& to) {
    auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

class DecoderFails : public ::testing::TestWithParam<Case> {};

TEST_P(DecoderFails, WithTheKindAndPath) {
    const auto& c = GetParam();
    auto post = decode<Post>(substitute(goodPost, c.replace, c.with));
    ASSERT_FALSE(post.ok());
    EXPECT_EQ(post.error().kind, c.kind) << post.error().description();
    EXPECT_EQ(formatCodingPath(post.error().context.codingPath), c.path)
        << post.error().description();
}

using K = DecodingError::Kind;
// A fraction or an overflowing value in an integer member is dataCorrupted, while a value of the
// wrong JSON kind is typeMismatch. TitleMissing deletes the whole member, so keyNotFound is
// reported at the root with path "". FlairsNotArray moves the array under an unread "x" so the
// text stays valid JSON. The final lambda names each case after Case::name.
INSTANTIATE_TEST_SUITE_P(
    StrictKinds, DecoderFails,
    ::testing::Values(
        Case{"TitleNumber", R"("Hello")", "5", K::typeMismatch, "title"},
        Case{"TitleNull", R"("Hello")", "null", K::valueNotFound, "title"},
        Case{"TitleMissing", R"("title": "Hello",)", "", K::keyNotFound, ""},
        Case{"ScoreFraction", "-3", "-3.5", K::dataCorrupted, "score"},
        Case{"ScoreString", "-3", R"("-3")", K::typeMismatch, "score"},
        Case{"ScoreTooBig", "-3", "9223372036854775808", K::dataCorrupted, "score"},
        Case{"UnsignedNegative", "7", "-7", K::dataCorrupted, "num_comments"},
        Case{"UnsignedTooBig", "7", "4294967296", K::dataCorrupted, "num_comments"},
        Case{"RatioString", "0.97", R"("0.97")", K::typeMismatch, "upvote_ratio"},
        Case{"BoolNumber", "false", "0", K::typeMismatch, "over_18"},
        Case{"BoolString", "false", R"("false")", K::typeMismatch, "over_18"},
        Case{"FlairsNotArray", R"("flairs": [)", R"("flairs": 5, "x": [)", K::typeMismatch,
             "flairs"},
        Case{"NestedTextMissing", R"({"text": "b", )", "{", K::keyNotFound, "flairs[1]"},
        Case{"NestedWrongKind", R"("#fff")", "[]", K::typeMismatch, "flairs[1].color"},
        Case{"ElementNull", R"({"text": "a", "color": null})", "null", K::valueNotFound,
             "flairs[0]"}),
    [](const auto& info) { return info.param.name; });

// Integer readers accept any integral form, such as "1.0" or "15e1", but check the target width:
// uint8 takes 255 but not 256, and int8 rejects -129.
TEST(Decoder, FloatsAcceptAnyNumberAndIntegersAnyIntegralForm) {
    EXPECT_DOUBLE_EQ(decode<double>("12").value(), 12.0);
    EXPECT_DOUBLE_EQ(decode<double>("1e-3").value(), 0.001);
    EXPECT_EQ(decode<std::int64_t>("1.0").value(), 1);
    EXPECT_EQ(decode<std::int64_t>("15e1").value(), 150);
    EXPECT_EQ(decode<std::uint8_t>("255").value(), 255);
    EXPECT_FALSE(decode<std::uint8_t>("256").ok());
    EXPECT_FALSE(decode<std::int8_t>("-129").ok());
}

// decodeOptional forgives only absence and null. A color of the wrong kind fails the whole Flair.
TEST(Decoder, DecodeOptionalTreatsAbsentAndNullAlike) {
    auto flair = decode<Flair>(R"({"text": "t"})");
    ASSERT_TRUE(flair.ok());
    EXPECT_FALSE(flair->color);
    EXPECT_FALSE(decode<Flair>(R"({"text": "t", "color": 3})").ok());
}

// Both title and score are wrong; the error kept is the title's, since title is read first.
TEST(Decoder, FirstErrorWins) {
    auto post = decode<Post>(R"({"title": 1, "score": "x"})");
    ASSERT_FALSE(post.ok());
    EXPECT_EQ(formatCodingPath(post.error().context.codingPath), "title");
}

// "c" appears twice. decodeAsJSON matches readJSON on the same text. The raw text keeps one "c",
// with its later value false, at the place of its last occurrence, which puts it after "a".
TEST(Decoder, ReadsJSONThroughTheViewsInTheirOrder) {
    detail::DecodingState state;
    const char* text = R"({"c": true, "a": [1, "2", {"b": null}], "c": false})";
    auto document = Document::parse(text).value();
    Decoder decoder(document.root(), state);
    auto json = decoder.decodeAsJSON();
    ASSERT_TRUE(json.ok());
    EXPECT_EQ(json.value(), readJSON(text).value());
    // Written anew: compact, and each key once with its later value.
    auto raw = decoder.decodeAsRawData();
    EXPECT_EQ(raw.value(), R"({"a":[1,"2",{"b":null}],"c":false})");
}

// One member's value replaced in the written text: the rest stays as written.
TEST(Decoder, RawTextWithOneMembersValueReplaced) {
    // rawRangeOfMemberValue gives the byte range of a top-level member's value within the written
    // raw text; replacing it with "" must give `replaced`. For a duplicated key it is the
    // surviving, last occurrence. A member found only in a nested object, an empty object, or an
    // array gives no range.
    struct Case {
        const char* text;
        const char* key;
        const char* replaced;  // nullptr: no such member
    };
    const Case cases[] = {
        {R"({"a": 1, "r": {"x": [1, 2]}, "b": "c"})", "r", R"({"a":1,"r":"","b":"c"})"},
        {R"({"r": "", "a": 1})", "r", R"({"r":"","a":1})"},
        {R"({"a": 1, "r": [true]})", "r", R"({"a":1,"r":""})"},
        {R"({"r": {"r": 1}})", "r", R"({"r":""})"},
        {R"({"r": 1, "a": {"r": 2}, "r": 3, "b": 4})", "r", R"({"a":{"r":2},"r":"","b":4})"},
        {R"({"q\"r": 1, "a": 2})", "q\"r", R"({"q\"r":"","a":2})"},
        {R"({"a": {"r": 1}})", "r", nullptr},
        {R"({})", "r", nullptr},
        {R"([1, 2])", "r", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        detail::DecodingState state;
        auto document = Document::parse(c.text).value();
        Decoder decoder(document.root(), state);
        const auto raw = decoder.decodeAsRawData().value();
        const auto range = decoder.rawRangeOfMemberValue(c.key);
        if (!c.replaced) {
            EXPECT_FALSE(range);
            continue;
        }
        ASSERT_TRUE(range);
        EXPECT_EQ(raw.toByteArrayReplacing(*range, R"("")").toStdString(), c.replaced);
    }
    // A nested object's range is relative to its own text.
    auto document = Document::parse(R"({"outer": {"a": 1, "r": 2}})").value();
    detail::DecodingState state;
    Decoder decoder(*document.root().find("outer"), state);
    EXPECT_EQ(decoder.decodeAsRawData()->toByteArrayReplacing(*decoder.rawRangeOfMemberValue("r"),
                                                              "null"),
              QByteArray(R"({"a":1,"r":null})"));
    // A range that is not the text's keeps the text whole.
    EXPECT_EQ(RawData("abc").toByteArrayReplacing({2, 5}, "x"), QByteArray("abc"));
}

// A number Decimal cannot hold is kept as its text: only a reader that needs it exactly fails,
// and the raw data keeps it as received.
TEST(Decoder, NumbersBeyondDecimalFailOnlyTheReaderThatAsksForThem) {
    // forty has 40 significant digits, above Decimal's 38, and 1e300's exponent is above 127. Both
    // still parse as numbers: numberBeyondDecimal keeps their text, and asNumber gives nothing.
    const std::string forty = "0.1234567890123456789012345678901234567890";
    const std::string text = R"({"big": 1e300, "long": )" + forty + R"(, "ok": 7})";
    auto document = Document::parse(text);
    ASSERT_TRUE(document.ok()) << document.error().description();
    const NodeRef root = document->root();
    EXPECT_EQ(root.find("big")->numberBeyondDecimal(), "1e300");
    EXPECT_FALSE(root.find("big")->asNumber());
    EXPECT_TRUE(root.find("big")->isNumber());
    EXPECT_EQ(decode<int>(*root.find("ok")).value(), 7);

    // Floating readers take them as binary floats do.
    EXPECT_EQ(decode<double>(*root.find("big")).value(), 1e300);
    EXPECT_DOUBLE_EQ(decode<double>(*root.find("long")).value(), 0.123456789012345678);

    // Each row is a reader that needs an exact value. Each must fail as dataCorrupted with exactly
    // this description.
    struct Failing {
        const char* member;
        Result<bool, DecodingError> (*read)(NodeRef);
        std::string description;
    };
    auto asDecimal = [](NodeRef n) { return decode<Decimal>(n).map([](Decimal) { return true; }); };
    auto asInteger = [](NodeRef n) {
        return decode<std::int64_t>(n).map([](std::int64_t) { return true; });
    };
    auto asJSON = [](NodeRef n) { return decode<JSON>(n).map([](JSON) { return true; }); };
    for (const auto& row : {
             Failing{"big", asDecimal,
                     "Number 1e300 is beyond the range of a Decimal (38 digits, exponent "
                     "-128..127)."},
             Failing{"big", asInteger, "Parsed JSON number <1e300> does not fit in Int64."},
             Failing{"long", asJSON,
                     "Number " + forty +
                         " is beyond the range of a Decimal (38 digits, exponent -128..127)."},
         }) {
        auto result = row.read(*root.find(row.member));
        ASSERT_FALSE(result.ok()) << row.member;
        EXPECT_EQ(result.error().kind, K::dataCorrupted);
        EXPECT_EQ(result.error().context.debugDescription, row.description);
    }
    // Decoding the whole root as JSON fails at "big", the first member it cannot hold.
    auto whole = decode<JSON>(root);
    ASSERT_FALSE(whole.ok());
    EXPECT_EQ(formatCodingPath(whole.error().context.codingPath), "big");

    // The raw data keeps both numbers as received, only compacted.
    EXPECT_EQ(document->rawData(root.index()), R"({"big":1e300,"long":)" + forty + R"(,"ok":7})");
    // 1e400 is beyond the range of a double, so even the floating reader rejects it.
    EXPECT_FALSE(decode<double>("1e400").ok());
}

// attempt returns the failure to its caller without marking the decoder as failed, so later reads
// still proceed.
TEST(Decoder, AttemptIsolatesAFailure) {
    detail::DecodingState state;
    auto document = Document::parse(R"({"text": 5})").value();
    Decoder decoder(document.root(), state);
    auto attempt = decoder.attempt<Flair>();
    ASSERT_FALSE(attempt.ok());
    EXPECT_EQ(attempt.error().kind, K::typeMismatch);
    EXPECT_FALSE(decoder.failed());
}

// A quiet try reads in place and leaves the decoder as it was; a reader inside it that needs
// its errors still gets them whole.
TEST(Decoder, TriesQuietlyWithoutRecordingAndKeepsNestedErrorsWhole) {
    // The first try reads the root as a Flair and succeeds; the extra "inner" member is ignored.
    // In the second try, the nested attempt's error keeps its full path "inner.text" and its
    // description. The missing key then makes the try report false, yet the decoder itself is left
    // unfailed.
    detail::DecodingState state;
    auto document = Document::parse(R"({"text": "a", "inner": {"text": 5}})").value();
    Decoder decoder(document.root(), state);
    Flair flair;
    EXPECT_TRUE(decoder.triesQuietly([&](Decoder& d) { flair = d.decode<Flair>(); }));
    EXPECT_EQ(flair.text, "a");

    std::optional<DecodingError> nested;
    EXPECT_FALSE(decoder.triesQuietly([&](Decoder& d) {
        auto c = d.keyedContainer();
        auto inner = c.nestedDecoder("inner");
        ASSERT_TRUE(inner);
        auto attempt = inner->attempt<Flair>();
        ASSERT_FALSE(attempt.ok());
        nested = attempt.error();
        c.decode<int>("missing");
    }));
    EXPECT_FALSE(decoder.failed());
    ASSERT_TRUE(nested);
    EXPECT_EQ(nested->kind, K::typeMismatch);
    EXPECT_EQ(formatCodingPath(nested->context.codingPath), "inner.text");
    EXPECT_FALSE(nested->context.debugDescription.empty());
}

// count() includes the null. Reading past the end records valueNotFound in the shared state, not
// in the return value.
TEST(Decoder, UnkeyedContainerCountsAndStopsAtTheEnd) {
    detail::DecodingState state;
    auto document = Document::parse(R"([1, null, 3])").value();
    Decoder decoder(document.root(), state);
    auto c = decoder.unkeyedContainer();
    EXPECT_EQ(c.count(), 3);
    EXPECT_EQ(c.decode<int>(), 1);
    EXPECT_TRUE(c.decodeNil());
    EXPECT_EQ(c.decode<int>(), 3);
    EXPECT_TRUE(c.isAtEnd());
    c.decode<int>();
    EXPECT_EQ(state.error->kind, K::valueNotFound);
}

// A null where a keyed container is expected is a missing value, not a type mismatch.
TEST(Decoder, KeyedContainerOnNullIsValueNotFound) {
    auto flair = decode<Flair>("null");
    ASSERT_FALSE(flair.ok());
    EXPECT_EQ(flair.error().kind, K::valueNotFound);
}

// allKeys lists members in document order, "z" before "a", as string keys with no integer value.
// fromString accepts any text, while fromInt rejects even 0.
TEST(Decoder, DynamicCodingKeysListMembers) {
    detail::DecodingState state;
    auto document = Document::parse(R"({"z": 1, "a": 2})").value();
    Decoder decoder(document.root(), state);
    auto keys = decoder.keyedContainer().allKeys();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].stringValue, "z");
    EXPECT_FALSE(keys[0].intValue);
    EXPECT_TRUE(DynamicCodingKeys::fromString("any text"));
    EXPECT_FALSE(DynamicCodingKeys::fromInt(0));
}

// description() prints the underlying error's own description inside the outer one, after
// "underlyingError:".
TEST(Decoder, NestedErrorCarriesItsUnderlyingError) {
    auto inner = std::make_shared<const DecodingError>(
        DecodingError::keyNotFound("k", {{CodingKey::member("x")}, "No value", nullptr}));
    auto outer = DecodingError::dataCorrupted({{}, "Failed", inner});
    EXPECT_EQ(
        outer.description(),
        R"(dataCorrupted(codingPath: "", "Failed", underlyingError: keyNotFound("k", codingPath: "x", "No value")))");
}

// Encoding writes compact text: nullopt as null, 0.1 in its shortest form, and the quote escaped.
// Decoding that text gives back the same optionals.
TEST(Encoding, WritesValuesThatReadBack) {
    std::vector<std::optional<std::int64_t>> values{1, std::nullopt, -9};
    EXPECT_EQ(encode(values), "[1,null,-9]");
    EXPECT_EQ(encode(0.1), "0.1");
    EXPECT_EQ(encode(std::string("q\"")), R"("q\"")");
    auto back = decode<std::vector<std::optional<std::int64_t>>>(encode(values));
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.value(), values);
}

}  // namespace
