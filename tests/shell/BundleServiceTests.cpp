/*
 * Checks BundleService. By default it reports the identifier and versions compiled into
 * TavrinConfig. Its user agent joins the platform, the identifier and the short version with the
 * build number. BundleInfo::fromJson must refuse JSON that lacks a key, has an empty or non-string
 * value, or is not an object, naming the problem in its error.
 */
#include <gtest/gtest.h>

#include "Tavrin/shell/BundleService.h"
#include "TavrinConfig.h"

using Tavrin::BundleInfo;
using Tavrin::BundleService;

namespace {

TEST(BundleService, TheCompiledInformationReads) {
    const BundleService bundle;
    EXPECT_EQ(bundle.bundleIdentifier(), TavrinConfig::bundleId);
    EXPECT_EQ(bundle.shortVersion(), TavrinConfig::shortVersion);
    EXPECT_EQ(bundle.buildNumber(), TavrinConfig::buildNumber);
}

TEST(BundleService, UserAgent) {
    const BundleService bundle(BundleInfo{"app.tavrin.Tavrin", "1.4", "27"});
    // Short version 1.4 and build 27 become v1.4.27 inside the agent string.
    EXPECT_EQ(bundle.userAgent(), "linux:app.tavrin.Tavrin:v1.4.27 (by /u/tavrin_developers)");
}

TEST(BundleService, EveryKeyIsRequired) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"shortVersion": "1", "buildNumber": "2"})", "identifier"},
        {R"({"identifier": "a", "buildNumber": "2"})", "shortVersion"},
        {R"({"identifier": "a", "shortVersion": "1"})", "buildNumber"},
        {R"({"identifier": "", "shortVersion": "1", "buildNumber": "2"})", "identifier"},
        {R"({"identifier": "a", "shortVersion": 1, "buildNumber": "2"})", "shortVersion"},
        {R"([])", "object"},
        {R"({"identifier": "a", )", "object"},
    };
    // The error must contain the expected word, such as the missing key or "object" for a
    // non-object or truncated document. Unknown extra keys are accepted, as the last check shows.
    for (const auto& [json, missing] : cases) {
        const auto info = BundleInfo::fromJson(json);
        ASSERT_FALSE(info) << json;
        EXPECT_TRUE(info.error().contains(QLatin1String(missing))) << json;
    }
    EXPECT_TRUE(BundleInfo::fromJson(R"({"identifier": "a", "shortVersion": "1",
                                        "buildNumber": "2", "extra": true})"));
}

}  // namespace
