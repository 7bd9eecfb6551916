/*
 * Table test for AuthCallback::parse. It must accept only the exact custom-scheme callback address
 * that carries both a state and a code, and reject everything else. Each case pairs an address
 * with the expected state and code, and a null state means parse must yield nothing.
 */
#include <gtest/gtest.h>

#include "Tavrin/shell/AuthCallback.h"

using Tavrin::AuthCallback;

namespace {

struct Case {
    const char* address;
    const char* state;  // nullptr: not a callback
    // Read only when state is non-null.
    const char* code;
};

// The cases show that parameter order doesn't matter and that a fragment is ignored. Scheme, host
// and path must match exactly, including case, so a trailing slash, another host or a bare key
// without '=' all reject. A raw space in a value also rejects, and an error parameter without a
// code rejects.
TEST(AuthCallback, AcceptsOnlyTheExactCallbackWithBothValues) {
    const Case cases[] = {
        {"tavrin://auth/callback?state=s1&code=c1", "s1", "c1"},
        {"tavrin://auth/callback?code=c1&state=s1", "s1", "c1"},
        // The first of each wins.
        {"tavrin://auth/callback?state=s1&state=s2&code=c1&code=c2", "s1", "c1"},
        // Percent-encoding undone; a plus stays a plus.
        {"tavrin://auth/callback?state=a%20b&code=x+y%2Fz", "a b", "x+y/z"},
        // Empty values are values.
        {"tavrin://auth/callback?state=&code=", "", ""},
        {"tavrin://auth/callback?state=s1&code=c1#_", "s1", "c1"},
        {"tavrin://auth/callback?error=access_denied&state=s1", nullptr, nullptr},
        {"tavrin://auth/callback?state=s1", nullptr, nullptr},
        {"tavrin://auth/callback?code=c1", nullptr, nullptr},
        {"tavrin://auth/callback?state&code=c1", nullptr, nullptr},
        {"tavrin://auth/callback", nullptr, nullptr},
        {"TAVRIN://auth/callback?state=s1&code=c1", nullptr, nullptr},
        {"Tavrin://auth/callback?state=s1&code=c1", nullptr, nullptr},
        {"tavrin://AUTH/callback?state=s1&code=c1", nullptr, nullptr},
        {"tavrin://auth/Callback?state=s1&code=c1", nullptr, nullptr},
        {"tavrin://auth/callback/?state=s1&code=c1", nullptr, nullptr},
        {"tavrin://other/callback?state=s1&code=c1", nullptr, nullptr},
        {"tavrin:/callback?state=s1&code=c1", nullptr, nullptr},
        {"https://auth/callback?state=s1&code=c1", nullptr, nullptr},
        {"tavrinx://auth/callback?state=s1&code=c1", nullptr, nullptr},
        {"tavrin://auth/callback?state=s 1&code=c1", nullptr, nullptr},
        {"", nullptr, nullptr},
        {"open-window", nullptr, nullptr},
    };
    // Each failure prints its address so the case can be found. ASSERT_TRUE stops before a missing
    // result is dereferenced.
    for (const auto& [address, state, code] : cases) {
        const auto parsed = AuthCallback::parse(QString::fromUtf8(address));
        if (!state) {
            EXPECT_FALSE(parsed) << address;
            continue;
        }
        ASSERT_TRUE(parsed) << address;
        EXPECT_EQ(parsed->state, QString::fromUtf8(state)) << address;
        EXPECT_EQ(parsed->code, QString::fromUtf8(code)) << address;
    }
}

}  // namespace
