#pragma once

#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "Tavrin/store/RedditStore.h"
#include "Threadwork/client/RedditApi.h"
#include "support/FakeService.h"

namespace TestSupport {

inline constexpr const char* testSubsystem = "app.tavrin.Tavrin";

// What signing in touches, for real: a store file in a temporary folder, an API client talking
// HTTP to the fake service, and a keychain in memory.
struct SignInWorld {
    QTemporaryDir dir;
    std::vector<std::string> stops;
    FakeService service;
    std::shared_ptr<Threadwork::InMemoryKeychain> keychain =
        std::make_shared<Threadwork::InMemoryKeychain>();
    std::shared_ptr<Tavrin::RedditStore> store = std::make_shared<Tavrin::RedditStore>(
        dir.filePath("RedditStore.sqlite").toStdString(),
        [this](const std::string& message) { stops.push_back(message); });
    std::shared_ptr<Threadwork::RedditApi> api = Threadwork::RedditApi::create(
        "linux:app.tavrin.Test:v1.0.1 (by /u/tester)", keychain,
        {service.baseUrl(), service.baseUrl(), "testclientid00", testSubsystem});

    // Accounts in the store file, counted on a connection of their own.
    std::size_t storedAccounts() const {
        auto background = store->persistentContainer()->newBackgroundContext();
        std::size_t count = 0;
        background.value()->performAndWait([&] {
            count = background.value()->count({"Account", {}, {}, {}, 0, {}});
        });
        return count;
    }
};

}  // namespace TestSupport
