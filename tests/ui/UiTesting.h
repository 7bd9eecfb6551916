/*
 * Test doubles for UI tests. One hands a sign-in world's API service and store to a window through
 * the two accessor interfaces. The other records window controllers the way the app's coordinator
 * would, which keeps them alive until they remove themselves.
 */
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "Tavrin/store/RedditStore.h"
#include "Tavrin/ui/support/WindowController.h"
#include "Threadwork/client/RedditApiServiceType.h"
#include "support/SignInWorld.h"

namespace UiTesting {

// The accessors the onboarding window takes, over a sign-in world.
struct SignInDependencies : Threadwork::HasRedditApiService, Tavrin::HasRedditStore {
    std::shared_ptr<Threadwork::RedditApiServiceType> api;
    std::shared_ptr<Tavrin::RedditStoreType> store;

    // Copies the world's shared pointers, so the world and these dependencies share the same
    // service and store.
    explicit SignInDependencies(const TestSupport::SignInWorld& world)
        : api(world.api), store(world.store) {}
    std::shared_ptr<Threadwork::RedditApiServiceType> redditApi() const override { return api; }
    std::shared_ptr<Tavrin::RedditStoreType> redditStore() const override { return store; }
};

// Holds the controllers as the coordinator does.
struct Registry : Tavrin::WindowRegistry {
    std::vector<std::shared_ptr<Tavrin::WindowController>> controllers;

    void insertWindowController(std::shared_ptr<Tavrin::WindowController> controller) override {
        controllers.push_back(std::move(controller));
    }
    void removeWindowController(const Tavrin::WindowController* controller) override {
        // Matches on the raw address, and does nothing if the controller is not held.
        std::erase_if(controllers, [&](const auto& held) { return held.get() == controller; });
    }
    ~Registry() override {
        // The vector is moved into a local before clearing. If destroying a controller calls
        // removeWindowController, that call then runs against the already-empty member rather than
        // the vector being cleared.
        auto last = std::move(controllers);
        last.clear();
    }
};

}  // namespace UiTesting
