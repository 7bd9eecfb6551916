/*
 * Fixture for window view-model tests. Each test gets a RedditStore in a fresh temporary
 * directory, with the store's stop messages collected instead of acted on, plus helpers that fill
 * it with posts from a recorded listing and count stored feeds. Recorded collects stream values
 * for as long as it lives. Members initialise in declaration order, so dir exists before the
 * store's file path is built, and the store exists before its container.
 */
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "Basalt/json/Coding.h"
#include "Tavrin/store/RedditRecords.h"
#include "Tavrin/store/RedditStore.h"
#include "Tavrin/sync/FeedRecords.h"
#include "sync/SyncFixture.h"

namespace WindowModelTesting {

// A store file of its own; the test thread is the main thread and uses the view context.
class StoreTest : public ::testing::Test {
protected:
    std::shared_ptr<Tavrin::Graph::Context> view() { return container->viewContext(); }

    // The recorded posts of a listing, stored (and saved).
    std::vector<Tavrin::RedditPost> storedPosts(
        const std::string& fixture = "listing-best-01.json") {
        std::vector<Tavrin::RedditPost> posts;
        // A child whose data doesn't decode as a Link is skipped, and so is one for which
        // upsertPost returns nothing.
        for (const auto& child : SyncTesting::childrenOf(fixture)) {
            auto json = Basalt::readJSON(child);
            const auto* data = json->asObject()->find("data");
            auto link = Basalt::decode<Threadwork::Link>(Basalt::writeJSON(*data));
            if (!link.ok()) continue;
            if (auto post = Tavrin::upsertPost(link.value(), view())) posts.push_back(*post);
        }
        // One save after all upserts. An empty result fails the test but still returns the empty
        // vector.
        store->save();
        EXPECT_FALSE(posts.empty()) << fixture;
        return posts;
    }

    std::size_t feedCount() {
        Tavrin::Graph::FetchRequest feeds;
        feeds.entity = Tavrin::RedditFeed::entityName;
        return view()->count(feeds);
    }

    QTemporaryDir dir;
    std::vector<std::string> stops;
    // The stop handler only records the message, so tests can inspect it rather than halt.
    std::shared_ptr<Tavrin::RedditStore> store = std::make_shared<Tavrin::RedditStore>(
        dir.filePath("RedditStore.sqlite").toStdString(),
        [this](const std::string& message) { stops.push_back(message); });
    std::shared_ptr<Tavrin::Graph::Container> container = store->persistentContainer();
};

// Every value a stream delivers, while the recorder lives.
template <typename T>
struct Recorded {
    // The callback captures this, so values go into this object's vector; the object must stay at
    // its address while the subscription lives.
    explicit Recorded(const Basalt::Stream<T>& stream)
        : subscription(stream.subscribe([this](const T& v) { values.push_back(v); })) {}
    T last() const { return values.back(); }

    std::vector<T> values;
    Basalt::Cancellable subscription;
};

}  // namespace WindowModelTesting
