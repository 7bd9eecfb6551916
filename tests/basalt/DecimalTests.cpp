/*
 * Tests Decimal::parse against JSON number tokens. Accepted tokens must write back in a canonical
 * form that reads back equal. Rejected tokens must fail with either the syntax error or the range
 * error. The range shown here is at most 38 significant digits with an exponent from -128 to 127;
 * digits are shifted against the exponent before range is judged. Further tests cover the checked
 * conversions to int64, uint64 and double, and the construction from integers.
 */
#include <gtest/gtest.h>

#include "Basalt/json/Decimal.h"

using Basalt::Decimal;
using Basalt::DecimalError;

namespace {

// An accepted token and its expected canonical text. PrintTo makes gtest name a failing case by
// its token.
struct RoundTrip {
    const char* token;
    const char* written;
    friend void PrintTo(const RoundTrip& r, std::ostream* out) { *out << r.token; }
};

class DecimalRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

// Round-tripping toString() through parse again shows the written form loses nothing.
TEST_P(DecimalRoundTrip, KeepsEveryDigit) {
    auto parsed = Decimal::parse(GetParam().token);
    ASSERT_TRUE(parsed.ok()) << GetParam().token;
    EXPECT_EQ(parsed->toString(), GetParam().written);
    // What is written reads back as the same value.
    auto again = Decimal::parse(parsed->toString());
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(*again, *parsed);
}

// Trailing zeros, the sign of zero and explicit exponents are normalised away: "1.50" gives "1.5",
// "-12.5e3" gives "-12500", "-0" gives "0". An exponent above 127 is pushed back into the digits:
// 1e130 is 1000×10^127, written "1000e127". A 38-digit fraction with one significant digit is
// written "1e-38".
INSTANTIATE_TEST_SUITE_P(
    Tokens, DecimalRoundTrip,
    ::testing::Values(RoundTrip{"0", "0"}, RoundTrip{"-0", "0"}, RoundTrip{"0.1", "0.1"},
                      RoundTrip{"1.50", "1.5"}, RoundTrip{"-12.5e3", "-12500"},
                      RoundTrip{"100", "100"}, RoundTrip{"1700000000.0", "1700000000"},
                      RoundTrip{"12345678901234567890", "12345678901234567890"},
                      RoundTrip{"0.000123", "0.000123"}, RoundTrip{"1E+2", "100"},
                      RoundTrip{"1e127", "1e127"}, RoundTrip{"1e130", "1000e127"},
                      RoundTrip{"1e-128", "1e-128"},
                      RoundTrip{"12345678901234567890123456789012345678",
                                "12345678901234567890123456789012345678"},
                      RoundTrip{"1234567890123456789012345678901234567800000",
                                "1234567890123456789012345678901234567800000"},
                      RoundTrip{"0.00000000000000000000000000000000000001", "1e-38"}));

// A rejected token and the DecimalError it must produce.
struct Rejected {
    const char* token;
    DecimalError error;
    friend void PrintTo(const Rejected& r, std::ostream* out) { *out << r.token; }
};

class DecimalRejects : public ::testing::TestWithParam<Rejected> {};

TEST_P(DecimalRejects, WithTheRightError) {
    auto parsed = Decimal::parse(GetParam().token);
    ASSERT_FALSE(parsed.ok()) << GetParam().token;
    EXPECT_EQ(parsed.error(), GetParam().error) << GetParam().token;
}

// Tokens breaking the JSON number grammar give invalidSyntax: a leading zero, a bare dot, a plus
// sign, trailing space, hex, NaN, or an empty exponent. Well-formed tokens beyond the range give
// outOfRange, including exponents too long for any integer type.
INSTANTIATE_TEST_SUITE_P(
    Tokens, DecimalRejects,
    ::testing::Values(
        Rejected{"", DecimalError::invalidSyntax}, Rejected{"01", DecimalError::invalidSyntax},
        Rejected{"1.", DecimalError::invalidSyntax}, Rejected{".5", DecimalError::invalidSyntax},
        Rejected{"123abc", DecimalError::invalidSyntax},
        Rejected{"+1", DecimalError::invalidSyntax}, Rejected{"-", DecimalError::invalidSyntax},
        Rejected{"1e", DecimalError::invalidSyntax}, Rejected{"1e+", DecimalError::invalidSyntax},
        Rejected{"0x10", DecimalError::invalidSyntax}, Rejected{"1 ", DecimalError::invalidSyntax},
        Rejected{"NaN", DecimalError::invalidSyntax},
        // 39 significant digits: never rounded.
        Rejected{"123456789012345678901234567890123456789", DecimalError::outOfRange},
        Rejected{"1.00000000000000000000000000000000000001", DecimalError::outOfRange},
        Rejected{"1e200", DecimalError::outOfRange}, Rejected{"1e-129", DecimalError::outOfRange},
        Rejected{"1e99999999999999999999", DecimalError::outOfRange},
        Rejected{"1e-99999999999999999999", DecimalError::outOfRange}));

// The written exponent is weighed against the digits' own, however many there are.
TEST(Decimal, LongDigitRunsAndLargeExponentsBalance) {
    // The 999,990 zeros make a long digit run that the exponent must cancel. "0." plus the zeros
    // plus "1" is 10^-999991; with e1000010 it becomes 10^19, written as 1 and 19 zeros. With
    // e1000200 it would be 10^209, which is out of range.
    const std::string zeros(999'990, '0');
    struct Row {
        std::string token;
        const char* written;  // nullptr: out of range
    };
    for (const auto& row : {
             Row{"0." + zeros + "1e1000010", "10000000000000000000"},
             Row{"0." + zeros + "1e999991", "1"},
             Row{"1" + zeros + "e-1000010", "0.00000000000000000001"},
             Row{"1" + zeros + "e-999990", "1"},
             Row{"0." + zeros + "1e1000200", nullptr},
             Row{"1" + zeros + "e-999000", nullptr},
         }) {
        auto parsed = Decimal::parse(row.token);
        // Tokens are about a million characters long, so failure messages show only their last 12.
        const std::string tail = row.token.substr(row.token.size() - 12);
        if (!row.written) {
            ASSERT_FALSE(parsed.ok()) << "..." << tail;
            EXPECT_EQ(parsed.error(), DecimalError::outOfRange) << "..." << tail;
            continue;
        }
        ASSERT_TRUE(parsed.ok()) << "..." << tail;
        EXPECT_EQ(parsed->toString(), row.written) << "..." << tail;
    }
}

// A zero's exponent is discarded, so even exponents far outside the range give "0".
TEST(Decimal, ZeroWithAnyExponentIsZero) {
    EXPECT_EQ(Decimal::parse("0e500")->toString(), "0");
    EXPECT_EQ(Decimal::parse("-0.000e-999")->toString(), "0");
}

// The integer conversions succeed only for integral values within the target's exact bounds. "1.0"
// and "25e2" count as integral; "1.5", one past a bound, and a negative value for uint64 all fail.
TEST(Decimal, IntegerConversionsCheckRangeAndIntegrality) {
    EXPECT_EQ(Decimal::parse("9223372036854775807")->toInt64(), INT64_MAX);
    EXPECT_EQ(Decimal::parse("-9223372036854775808")->toInt64(), INT64_MIN);
    EXPECT_FALSE(Decimal::parse("9223372036854775808")->toInt64());
    EXPECT_EQ(Decimal::parse("18446744073709551615")->toUInt64(), UINT64_MAX);
    EXPECT_FALSE(Decimal::parse("18446744073709551616")->toUInt64());
    EXPECT_FALSE(Decimal::parse("-1")->toUInt64());
    EXPECT_FALSE(Decimal::parse("1.5")->toInt64());
    EXPECT_EQ(Decimal::parse("1.0")->toInt64(), 1);
    EXPECT_EQ(Decimal::parse("25e2")->toInt64(), 2500);
    EXPECT_FALSE(Decimal::parse("1e30")->toInt64());
}

TEST(Decimal, DoubleConversionIsCorrectlyRounded) {
    EXPECT_EQ(Decimal::parse("0.1")->toDouble(), 0.1);
    EXPECT_EQ(Decimal::parse("1700000000.123")->toDouble(), 1700000000.123);
    EXPECT_EQ(Decimal::parse("-2.5e-7")->toDouble(), -2.5e-7);
}

// fromInteger yields the same value as parsing "1.2e3", so both compare equal. INT64_MIN's
// magnitude, which no int64 can hold, is still written out exactly.
TEST(Decimal, FromIntegersIsNormalised) {
    EXPECT_EQ(Decimal::fromInteger(INT64_MIN).toString(), "-9223372036854775808");
    EXPECT_EQ(Decimal::fromInteger(1200), *Decimal::parse("1.2e3"));
    EXPECT_EQ(Decimal::fromUnsigned(UINT64_MAX).toString(), "18446744073709551615");
}

}  // namespace
