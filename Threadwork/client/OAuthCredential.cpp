/*
 * Converts credentials and token-endpoint answers to and from their coded forms. The stored expiry
 * is a double of seconds since 2001-01-01 UTC, and two helpers translate between the clock's
 * time_point and that number. They split off whole seconds so the fraction keeps its precision.
 * The decoders read named fields from a keyed container. The credential decoder also rejects an
 * out-of-range expiry before it converts.
 */
#include "Threadwork/client/OAuthCredential.h"

#include <QDateTime>
#include <QTimeZone>
#include <cmath>

namespace Threadwork {
namespace {

// Seconds between the Unix epoch and 2001-01-01 00:00:00 UTC.
constexpr std::chrono::seconds referenceDateOffset{978307200};

// Whole seconds and their fraction apart: a count of nanoseconds since 1970 is beyond what a
// double holds exactly, and would turn .25 into .2499998.
double secondsSinceReferenceDate(OAuthCredential::Clock::time_point time) {
    using namespace std::chrono;
    // floor, not truncation, keeps the fraction non-negative. 2001 plus 0.25 s gives whole 0 and
    // fraction 0.25. 2001 minus 0.25 s gives whole -1 and fraction 0.75, so the sum is -0.25.
    const auto sinceReference = time.time_since_epoch() - referenceDateOffset;
    const auto whole = floor<seconds>(sinceReference);
    return double(whole.count()) + duration<double>(sinceReference - whole).count();
}

OAuthCredential::Clock::time_point fromSecondsSinceReferenceDate(double seconds) {
    using namespace std::chrono;
    using Duration = OAuthCredential::Clock::duration;
    // The inverse: 1.5 splits into 1 whole second and 0.5, rounded to 500000000 ns, then cast to
    // the clock's duration and added after the epoch offset.
    const double whole = std::floor(seconds);
    return OAuthCredential::Clock::time_point(
        referenceDateOffset + std::chrono::seconds(std::int64_t(whole)) +
        duration_cast<Duration>(round<nanoseconds>(duration<double>(seconds - whole))));
}

}  // namespace

// The scope's wire text, as used in scope lists.
const char* rawValue(OAuthScope scope) {
    switch (scope) {
        case OAuthScope::identity:
            return "identity";
        case OAuthScope::read:
            return "read";
        case OAuthScope::mysubreddits:
            return "mysubreddits";
        case OAuthScope::vote:
            return "vote";
    }
    return "";
}

// Exact, case-sensitive match against each scope's text; anything else gives nullopt.
std::optional<OAuthScope> oauthScopeFromRawValue(std::string_view text) {
    for (auto scope :
         {OAuthScope::identity, OAuthScope::read, OAuthScope::mysubreddits, OAuthScope::vote}) {
        if (text == rawValue(scope)) return scope;
    }
    return std::nullopt;
}

// The field names are the endpoint's own JSON keys, which is why the members are in snake case.
OAuthCodeExchangeResponse OAuthCodeExchangeResponse::decode(Basalt::Decoder& decoder) {
    auto c = decoder.keyedContainer();
    OAuthCodeExchangeResponse r;
    r.access_token = c.decode<std::string>("access_token");
    r.refresh_token = c.decode<std::string>("refresh_token");
    r.token_type = c.decode<std::string>("token_type");
    r.expires_in = c.decode<std::int64_t>("expires_in");
    r.scope = c.decode<std::string>("scope");
    return r;
}

OAuthRefreshResponse OAuthRefreshResponse::decode(Basalt::Decoder& decoder) {
    auto c = decoder.keyedContainer();
    OAuthRefreshResponse r;
    r.access_token = c.decode<std::string>("access_token");
    r.token_type = c.decode<std::string>("token_type");
    r.expires_in = c.decode<std::int64_t>("expires_in");
    r.scope = c.decode<std::string>("scope");
    return r;
}

// The expiry counts from `now`, which defaults to the moment of the call.
OAuthCredential OAuthCredential::fromCodeExchange(const OAuthCodeExchangeResponse& response,
                                                  Clock::time_point now) {
    return {response.access_token, now + std::chrono::seconds(response.expires_in),
            response.refresh_token, response.scope};
}

OAuthCredential OAuthCredential::decode(Basalt::Decoder& decoder) {
    auto c = decoder.keyedContainer();
    OAuthCredential credential;
    credential.accessToken = c.decode<std::string>("accessToken");
    // The negated `<=` also rejects NaN, since every comparison with NaN is false. 6e9 seconds is
    // about 190 years, inside the clock's range. On failure, the partly filled credential is
    // returned after the decoder is marked as failed.
    const double expiry = c.decode<double>("accessTokenExpiresAt");
    // The clock counts nanoseconds in 64 bits: about 292 years either side of 1970.
    if (!(std::abs(expiry) <= 6e9)) {
        decoder.failDataCorrupted("accessTokenExpiresAt is out of range");
        return credential;
    }
    credential.accessTokenExpiresAt = fromSecondsSinceReferenceDate(expiry);
    credential.refreshToken = c.decode<std::string>("refreshToken");
    credential.scope = c.decode<std::string>("scope");
    return credential;
}

// Uses the same keys and the same seconds-since-2001 form that decode reads back.
Basalt::JSON OAuthCredential::encode() const {
    Basalt::JSONObject object;
    object.set("accessToken", Basalt::JSON(accessToken));
    object.set("accessTokenExpiresAt",
               Basalt::toJSON(secondsSinceReferenceDate(accessTokenExpiresAt)));
    object.set("refreshToken", Basalt::JSON(refreshToken));
    object.set("scope", Basalt::JSON(scope));
    return Basalt::JSON(std::move(object));
}

// Cut to milliseconds and shown in UTC, so the fixed "+0000" suffix is always right.
std::string debugText(OAuthCredential::Clock::time_point time) {
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(time.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc())
        .toString("yyyy-MM-dd HH:mm:ss +0000")
        .toStdString();
}

}  // namespace Threadwork
