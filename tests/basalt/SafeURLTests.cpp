/*
 * Checks unsafeString, the tolerant URL parse, and the SafeURL wrapper built on it. A table pairs
 * each input text with the fully encoded address it must give, or with nothing. SafeURL is then
 * checked for several things: it keeps its raw text, it gives one lazily computed address across
 * copies, moves, assignments and concurrent readers, it decodes only from JSON strings, and it
 * encodes back to its raw text.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Basalt/url/SafeURL.h"

using namespace Basalt;

namespace {

// One table row: the label used in the generated test name and in failure output, the input text,
// and the expected result, where nullopt means the parse must give nothing.
struct Parse {
    const char* name;
    QString text;
    std::optional<QString> url;  // the address in encoded form, or nothing
    // Prints only the label, so a failing row is reported by name rather than by its whole
    // contents.
    friend void PrintTo(const Parse& p, std::ostream* out) { *out << p.name; }
};

class UnsafeString : public ::testing::TestWithParam<Parse> {};

TEST_P(UnsafeString, GivesTheTolerantParse) {
    auto url = unsafeString(GetParam().text);
    // Presence must agree before values are compared, and the input is streamed on failure so the
    // failing row shows.
    ASSERT_EQ(url.has_value(), GetParam().url.has_value()) << GetParam().text.toStdString();
    if (url) {
        // FullyEncoded makes the check byte-exact, so an escape that was encoded a second time
        // (%20 turned into %2520) shows up as a mismatch.
        EXPECT_EQ(url->toString(QUrl::FullyEncoded), *GetParam().url);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, UnsafeString,
    ::testing::Values(
        // Well-formed: returned by the strict parse, escapes, query and fragment kept.
        Parse{"WellFormed", "https://i.redd.it/a%20b.jpg?width=640&s=ab#top",
              "https://i.redd.it/a%20b.jpg?width=640&s=ab#top"},
        Parse{"Space", "https://example.com/a b.png", "https://example.com/a%20b.png"},
        // Only text that fails the strict parse is encoded, and then wholly.
        Parse{"SpaceAndEscape", "https://example.com/a b%20c", "https://example.com/a%20b%2520c"},
        Parse{"NonASCII", QString::fromUtf8("https://example.com/\xC3\xA9t\xC3\xA9"),
              "https://example.com/%C3%A9t%C3%A9"},
        // Not ASCII fails the strict parse, so the existing escape is encoded again.
        Parse{"NonASCIIAndEscape", QString::fromUtf8("https://x.com/\xC3\xA9%20a"),
              "https://x.com/%C3%A9%2520a"},
        Parse{"NumberSignEncoded", "https://example.com/a b#frag",
              "https://example.com/a%20b%23frag"},
        Parse{"Empty", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SafeURL, KeepsTheRawTextBesideTheAddress) {
    SafeURL url(QStringLiteral("https://example.com/a b"));
    EXPECT_EQ(url.rawValue(), "https://example.com/a b");
    ASSERT_TRUE(url.url());
    EXPECT_EQ(url.url()->toString(QUrl::FullyEncoded), "https://example.com/a%20b");
    SafeURL empty(QString{});
    EXPECT_TRUE(empty.rawValue().isEmpty());
    EXPECT_FALSE(empty.url());
    EXPECT_TRUE(SafeURL::fromRawValue("three word text"));
}

// The address is worked out when first asked for; copies, moves and threads all see the same.
TEST(SafeURL, EveryCopyAndThreadSeesTheSameAddress) {
    const QString text = QStringLiteral("https://example.com/a b?q=1");
    const auto expected = unsafeString(text);
    ASSERT_TRUE(expected);
    SafeURL original(text);
    // before is copied ahead of the first url() call and after is copied behind it, so both the
    // uncomputed and the computed state get copied.
    SafeURL before = original;
    EXPECT_EQ(original.url(), expected);
    SafeURL after = original;
    SafeURL moved = std::move(before);
    EXPECT_EQ(moved.url(), expected);
    EXPECT_EQ(after.url(), expected);
    SafeURL assigned;
    assigned = after;
    EXPECT_EQ(assigned.url(), expected);
    // Assigning a fresh temporary must replace the address along with the text, so no earlier
    // computed address survives.
    assigned = SafeURL(QStringLiteral("x y"));
    EXPECT_EQ(assigned.url(), unsafeString("x y"));

    // A new object whose address has not been asked for yet, so the four threads race on the first
    // computation; each thread writes only its own slot.
    SafeURL shared(text);
    std::vector<std::optional<QUrl>> seen(4);
    std::vector<std::thread> threads;
    for (auto& slot : seen) threads.emplace_back([&shared, &slot] { slot = shared.url(); });
    for (auto& thread : threads) thread.join();
    for (const auto& url : seen) EXPECT_EQ(url, expected);
}

TEST(SafeURL, ReadsOnlyStringsAndNeverFailsOnBadAddresses) {
    auto number = decode<SafeURL>("42");
    ASSERT_FALSE(number.ok());
    EXPECT_EQ(number.error().kind, DecodingError::Kind::typeMismatch);

    // A JSON string that is no absolute address still decodes, and its address comes from the
    // tolerant parse as a path with encoded spaces.
    auto words = decode<SafeURL>(R"("three word text")");
    ASSERT_TRUE(words.ok());
    EXPECT_EQ(words->rawValue(), "three word text");
    ASSERT_TRUE(words->url());
    EXPECT_EQ(words->url()->toString(QUrl::FullyEncoded), "three%20word%20text");
}

TEST(SafeURL, WritesItsRawValueAndReadsBackTheSame) {
    SafeURL original(QString::fromUtf8("https://example.com/\xC3\xA9 x?q=1 2"));
    std::string written = encode(original);
    auto back = decode<SafeURL>(written);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back->rawValue(), original.rawValue());
    EXPECT_EQ(back->url(), original.url());
}

}  // namespace
