#pragma once

#include <memory>

#include "Tavrin/presentation/AppearanceService.h"
#include "Tavrin/shell/AppCoordinator.h"
#include "Tavrin/shell/BundleService.h"
#include "Tavrin/shell/DependencyContainer.h"
#include "Tavrin/sync/AccountService.h"
#include "Tavrin/sync/ImageService.h"
#include "Tavrin/sync/RedditService.h"
#include "Tavrin/sync/SearchService.h"
#include "Threadwork/client/CredentialStore.h"
#include "support/CountedCommands.h"
#include "support/EventLoop.h"
#include "support/SignInWorld.h"

namespace ShellTesting {

using namespace std::chrono_literals;

using Commands = TestSupport::CountedCommands;

// The program's services over a sign-in world, without the desktop's keyring or folders.
inline Tavrin::DependencyContainer containerFor(
    TestSupport::SignInWorld& world, std::shared_ptr<Threadwork::RedditApi> api = nullptr) {
    if (!api) api = world.api;
    Tavrin::DependencyContainer::Services services;
    services.imageService = std::make_shared<Tavrin::ImageService>(Tavrin::ImageCacheSettings{
        world.dir.filePath("images"), Tavrin::ImageCacheSettings::defaultSizeBytes});
    services.redditStore = world.store;
    services.appearanceService = std::make_shared<Tavrin::AppearanceService>(Tavrin::SystemFonts{});
    services.bundleService = std::make_shared<Tavrin::BundleService>(
        Tavrin::BundleInfo{TestSupport::testSubsystem, "1.0", "1"});
    services.redditApi = api;
    services.searchService = std::make_shared<Tavrin::SearchService>(api);
    auto container = world.store->persistentContainer();
    services.redditService = std::make_shared<Tavrin::RedditService>(
        container->viewContext(), container->newBackgroundContext().value(), api,
        TestSupport::testSubsystem);
    return Tavrin::DependencyContainer(std::move(services));
}

// A signed-in or signed-out start: the keyring item and the account record as a earlier run
// left them, the credential loaded as the program loads it at launch.
struct Launch {
    bool credential = false;
    bool account = false;
};

inline void prepare(TestSupport::SignInWorld& world, Launch launch) {
    if (launch.credential) {
        world.keychain->write(TestSupport::testSubsystem, "credential",
                              Threadwork::CredentialStore::storedForm(
                                  {"access", Threadwork::OAuthCredential::Clock::now() + 1h,
                                   "refresh", "identity read mysubreddits vote"}));
    }
    if (launch.account) Tavrin::AccountService(world.store).insertAccount();
    bool loaded = false;
    auto handle = world.api->loadCredential().subscribe([&](bool) { loaded = true; }, nullptr);
    TestSupport::waitUntil([&] { return loaded; });
    // Let the account's change report pass before anyone listens.
    TestSupport::spin(50ms);
}

}  // namespace ShellTesting
