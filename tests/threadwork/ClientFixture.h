/*
 * Shared pieces for client tests: credentials with a known expiry, a check of the JSON form a
 * credential takes in the keyring, and a fixture holding a RedditApi built over the fake service
 * and an in-memory keychain, with the log captured. await subscribes to an ApiSingle and polls the
 * event loop until a result comes or the limit passes. storedCredential builds a second client
 * over the same keychain to see what a later start of the program would read.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "Basalt/json/JSONReader.h"
#include "Basalt/json/JSONWriter.h"
#include "Basalt/log/LogCapture.h"
#include "Threadwork/client/RedditApi.h"
#include "support/EventLoop.h"
#include "support/FakeService.h"
#include "support/Fixtures.h"

namespace ClientTesting {

using namespace std::chrono_literals;

// The expiry is relative to now, so a zero or negative lifetime gives a credential that is already
// out of date.
inline Threadwork::OAuthCredential credentialExpiringIn(
    std::chrono::seconds lifetime, std::string accessToken = "old-access-token") {
    return {std::move(accessToken), Threadwork::OAuthCredential::Clock::now() + lifetime,
            "the-refresh-token", "identity read mysubreddits vote"};
}

// Expires at 2030-01-01 00:00:00.25 UTC: 915148800.25 seconds after 2001-01-01 00:00:00 UTC.
inline Threadwork::OAuthCredential credentialExpiringIn2030() {
    using namespace std::chrono;
    return {"access-2030",
            Threadwork::OAuthCredential::Clock::time_point(seconds(1893456000) + 250ms),
            "refresh-2030", "identity read"};
}

// A keyring item's data is the credential's JSON, as UTF-8 text: exactly the four members, the
// expiry as a JSON number of seconds since 2001-01-01 00:00:00 UTC.
inline void expectStoredForm(const QByteArray& data, const Threadwork::OAuthCredential& credential,
                             const std::string& expirySeconds) {
    // Fails at once when the data is not JSON or not an object, because the key checks below need
    // an object.
    auto json = Basalt::readJSON(std::string_view(data.constData(), std::size_t(data.size())));
    ASSERT_TRUE(json.ok()) << "not JSON: " << data.toStdString();
    const auto* object = json->asObject();
    ASSERT_TRUE(object) << data.toStdString();
    std::vector<std::string> keys;
    for (const auto& [key, value] : *object) keys.push_back(key);
    // Sorting the keys makes the comparison ignore member order while still catching an extra or
    // missing member.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"accessToken", "accessTokenExpiresAt", "refreshToken",
                                              "scope"}));
    // A missing member, or one that is not a string, yields a placeholder, so EXPECT_EQ reports a
    // mismatch instead of reading through null.
    const auto text = [&](const char* key) -> std::string {
        const auto* member = object->find(key);
        return member && member->asString() ? *member->asString() : "<not a text>";
    };
    EXPECT_EQ(text("accessToken"), credential.accessToken);
    EXPECT_EQ(text("refreshToken"), credential.refreshToken);
    EXPECT_EQ(text("scope"), credential.scope);
    const auto* expiry = object->find("accessTokenExpiresAt");
    ASSERT_TRUE(expiry && expiry->isNumber()) << data.toStdString();
    // The number is compared as written JSON text, so its exact form counts, including a
    // fractional part such as ".25" for a quarter second.
    EXPECT_EQ(Basalt::writeJSON(*expiry), expirySeconds);
}

// Whether the client is signed in once it has read the keyring.
inline bool loadsSignedIn(const std::shared_ptr<Threadwork::RedditApi>& client) {
    std::optional<bool> signedIn;
    auto handle =
        client->loadCredential().subscribe([&](bool value) { signedIn = value; }, nullptr);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return signedIn.has_value(); }, 10s))
        << "the credential never loaded";
    // Returns false on timeout as well as when not signed in; the EXPECT above records the timeout
    // as a failure.
    return signedIn.value_or(false);
}

// The keyring work that the client queued so far is done: loading queues behind it.
inline void keyringSettled(const std::shared_ptr<Threadwork::RedditApi>& client) {
    loadsSignedIn(client);
}

// A client against the fake service, with an in-memory keychain and the log captured.
class ClientTest : public ::testing::Test {
protected:
    Threadwork::RedditApiConfiguration configuration() const {
        // Both URLs point at the fake service. The last member is the bundle id, which
        // threadworkLines uses as its log prefix.
        return {service.baseUrl(), service.baseUrl(), "testclientid00", "app.tavrin.Test"};
    }
    std::shared_ptr<Threadwork::RedditApi> makeClient() {
        return Threadwork::RedditApi::create("linux:app.tavrin.Test:1.0 (build 1)", keychain,
                                             configuration());
    }

    template <typename T>
    Basalt::Result<T, Threadwork::RedditError> await(Threadwork::ApiSingle<T> single,
                                                     std::chrono::milliseconds limit = 10s) {
        // Works like SyncTest's await, but for Threadwork singles and with a limit the caller can
        // shorten; the default is 10 seconds.
        std::optional<Basalt::Result<T, Threadwork::RedditError>> outcome;
        auto handle = single.subscribeResult(
            [&](Basalt::Result<T, Threadwork::RedditError> r) { outcome = std::move(r); });
        EXPECT_TRUE(TestSupport::waitUntil([&] { return outcome.has_value(); }, limit))
            << "no outcome";
        if (!outcome)
            return Basalt::fail(
                Threadwork::RedditError::of(Threadwork::RedditError::Kind::cancelled));
        return std::move(*outcome);
    }

    // A new client, as at the next start of the program, with what the keyring held.
    std::optional<Threadwork::OAuthCredential> storedCredential() {
        // The new client shares the keychain with api, so it reads whatever api stored. Loading
        // finishes before credential() is read.
        auto client = makeClient();
        loadsSignedIn(client);
        return client->credential();
    }

    std::vector<std::string> threadworkLines() const {
        // The client's configuration names the subsystem.
        return capture.messages(configuration().bundleId + ".Threadwork");
    }
    // Matches a whole message in any captured line, whatever its subsystem.
    bool logged(const std::string& line) const {
        for (const auto& l : capture.lines()) {
            if (l.message == line) return true;
        }
        return false;
    }
    bool loggedStartingWith(const std::string& prefix) const {
        for (const auto& l : capture.lines()) {
            // rfind starting at position 0 can only match at the start, so this is a starts-with
            // test.
            if (l.message.rfind(prefix, 0) == 0) return true;
        }
        return false;
    }

    Basalt::LogCapture capture;
    TestSupport::FakeService service;
    // Declared before api because makeClient reads keychain and service, so both must already be
    // built.
    std::shared_ptr<Threadwork::InMemoryKeychain> keychain =
        std::make_shared<Threadwork::InMemoryKeychain>();
    std::shared_ptr<Threadwork::RedditApi> api = makeClient();
};

}  // namespace ClientTesting
