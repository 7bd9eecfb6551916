/*
 * Shared fixture for sync tests. It builds a RedditStore on a temporary file, a client signed in
 * for an hour against the fake service, and a RedditService over the store's view context and a
 * new background context. Tests start work on the service and wait for it with await, which polls
 * the event loop. The captured log and the stop messages from the store are available for checks.
 */
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <optional>
#include <string>
#include <vector>

#include "Basalt/log/LogCapture.h"
#include "Tavrin/store/RedditQueries.h"
#include "Tavrin/store/RedditRecords.h"
#include "Tavrin/store/RedditStore.h"
#include "Tavrin/sync/RedditService.h"
#include "Threadwork/client/RedditApi.h"
#include "support/EventLoop.h"
#include "support/FakeService.h"
#include "support/Fixtures.h"
#include "support/ListingJson.h"

namespace SyncTesting {

using namespace std::chrono_literals;

// Log lines are captured under this name followed by a category, such as ".App".
inline constexpr const char* subsystem = "app.tavrin.Test";

using TestSupport::childrenOf;
using TestSupport::listing;

// The service over a real store file, a real client and the fake service; the test thread is
// the main thread and reads what the view context shows.
class SyncTest : public ::testing::Test {
protected:
    // The credential includes the vote scope and expires an hour from now.
    SyncTest() {
        api->setCredential({"access", Threadwork::OAuthCredential::Clock::now() + 1h, "refresh",
                            "identity read vote"});
    }

    std::shared_ptr<Tavrin::Graph::Context> view() { return container->viewContext(); }

    template <typename T>
    Basalt::Result<T, Threadwork::RedditError> await(Tavrin::ApiSingle<T> single) {
        std::optional<Basalt::Result<T, Threadwork::RedditError>> outcome;
        auto handle = single.subscribeResult(
            [&](Basalt::Result<T, Threadwork::RedditError> r) { outcome = std::move(r); });
        EXPECT_TRUE(TestSupport::waitUntil([&] { return outcome.has_value(); }, 20s))
            << "no outcome";
        if (!outcome)
            return Basalt::fail(
                Threadwork::RedditError::of(Threadwork::RedditError::Kind::cancelled));
        return std::move(*outcome);
    }

    QTemporaryDir dir;
    std::vector<std::string> stops;
    // Members are built in declaration order and later ones use earlier ones: the store needs dir,
    // container needs the store, api needs service, and sync needs container and api. Reordering
    // them breaks construction.
    Tavrin::RedditStore store{dir.filePath("RedditStore.sqlite").toStdString(),
                              [this](const std::string& message) { stops.push_back(message); }};
    std::shared_ptr<Tavrin::Graph::Container> container = store.persistentContainer();
    Basalt::LogCapture capture;
    TestSupport::FakeService service;
    std::shared_ptr<Threadwork::RedditApi> api = Threadwork::RedditApi::create(
        "linux:app.tavrin.Test:1.0 (build 1)", std::make_shared<Threadwork::InMemoryKeychain>(),
        {service.baseUrl(), service.baseUrl(), "testclientid00", subsystem});
    std::shared_ptr<Tavrin::RedditService> sync = std::make_shared<Tavrin::RedditService>(
        container->viewContext(), container->newBackgroundContext().value(), api, subsystem);
};

}  // namespace SyncTesting
