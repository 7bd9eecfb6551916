/*
 * A fixture for post-detail UI tests that wires real parts together. These are a store in a
 * temporary SQLite file, an API client signed in on an in-memory keychain and pointed at the
 * FakeService, a synchronisation service on the store's view and background contexts, and image
 * and appearance services. All of them reach the view controller through Services. Members are
 * declared in build order: the directory before the store file inside it, the store before its
 * container, the service before the client that uses its address, and the client before the sync
 * service.
 */
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "Basalt/log/LogCapture.h"
#include "Tavrin/presentation/AppearanceService.h"
#include "Tavrin/store/RedditQueries.h"
#include "Tavrin/store/RedditRecords.h"
#include "Tavrin/store/RedditStore.h"
#include "Tavrin/sync/ImageService.h"
#include "Tavrin/sync/RedditService.h"
#include "Tavrin/ui/detail/PostDetailListModel.h"
#include "Tavrin/ui/detail/PostDetailViewController.h"
#include "Threadwork/client/RedditApi.h"
#include "support/CommentJson.h"
#include "support/EventLoop.h"
#include "support/FakeService.h"

namespace DetailTesting {

using namespace std::chrono_literals;

using TestSupport::CommentJson;

// The services a detail pane takes, all real: a store file, the client against the fake
// service, the synchronisation service, pictures and appearance.
struct Services : Tavrin::HasAppearanceService,
                  Tavrin::HasImageService,
                  Tavrin::HasRedditService,
                  Tavrin::HasRedditStore {
    // The DetailTest constructor fills these, and the getters return the same shared pointers.
    std::shared_ptr<Tavrin::AppearanceServiceType> appearance;
    std::shared_ptr<Tavrin::ImageServiceType> images;
    std::shared_ptr<Tavrin::RedditServiceType> sync;
    std::shared_ptr<Tavrin::RedditStoreType> store;

    std::shared_ptr<Tavrin::AppearanceServiceType> appearanceService() const override {
        return appearance;
    }
    std::shared_ptr<Tavrin::ImageServiceType> imageService() const override { return images; }
    std::shared_ptr<Tavrin::RedditServiceType> redditService() const override { return sync; }
    std::shared_ptr<Tavrin::RedditStoreType> redditStore() const override { return store; }
};

inline constexpr const char* subsystem = "app.tavrin.Test";

class DetailTest : public ::testing::Test {
protected:
    // The credential is good for an hour, with the identity, read and vote scopes, so requests go
    // out with no sign-in step.
    DetailTest() {
        api->setCredential({"access", Threadwork::OAuthCredential::Clock::now() + 1h, "refresh",
                            "identity read vote"});
        services.appearance = std::make_shared<Tavrin::AppearanceService>();
        services.images = std::make_shared<Tavrin::ImageService>();
        services.sync = sync;
        services.store = store;
    }

    std::shared_ptr<Tavrin::Graph::Context> view() { return container->viewContext(); }

    // A post of the link the comments belong to, saved in the view context.
    Tavrin::RedditPost post(const std::string& fullname = "t3_45xjdr",
                            const std::string& title = "A post") {
        // One record per fullname, as the program keeps them.
        const auto found = view()->fetch(Tavrin::Queries::postById(fullname));
        // Reusing a record that exists keeps one per fullname, so a second call to post updates
        // the same record with the new title.
        auto p = found.empty() ? Tavrin::insertRecord<Tavrin::RedditPost>(view())
                               : Tavrin::RedditPost(view(), found[0]);
        // The parse result is dereferenced, so the fullname must contain an underscore.
        p.setId(*Threadwork::ThingId::fromRawValue(fullname));
        p.setTitle(title);
        p.setCreatedAt(0);
        p.setSubredditName("test");
        p.setPermalink("/r/test/comments/45xjdr/a_post/");
        // Saved at once so the controller and the sync service find the record.
        store->save();
        return p;
    }

    // Ten top-level comments c0..c9 with a placeholder at 4 for `children`.
    void serveTenRowsWithPlaceholder(const std::vector<std::string>& children) {
        std::vector<std::string> top;
        for (int i = 0; i < 10; ++i) {
            // Row 4 is a "more" item that lists `children` and their count; the others are
            // top-level comments whose parent is the link.
            top.push_back(i == 4
                              ? CommentJson::more("m4", 0, std::int64_t(children.size()), children)
                              : json.comment("c" + std::to_string(i), 0, "t3_45xjdr"));
        }
        service.on("/comments/45xjdr", TestSupport::Reply::json(200, json.comments(top)));
    }

    static std::vector<std::string> ids(const std::string& prefix, int n) {
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) out.push_back(prefix + std::to_string(i));
        return out;
    }

    std::unique_ptr<Tavrin::PostDetailViewController> postView(const Tavrin::RedditPost& p) {
        auto controller = std::make_unique<Tavrin::PostDetailViewController>(p, services);
        controller->resize(600, 800);
        return controller;
    }

    // The comment's fullname a row shows, or "more" for a placeholder.
    std::string shown(const Tavrin::PostDetailListModel& model, int row) {
        const auto* snapshot = model.snapshot(row);
        // A row with no snapshot gives an empty string.
        if (!snapshot) return "";
        Tavrin::RedditCommentElement element(view(), snapshot->objectId);
        if (auto comment = element.comment())
            return Tavrin::RedditComment(view(), *comment).idRawValue();
        return "more";
    }

    QTemporaryDir dir;
    std::vector<std::string> stops;
    // Store failures are gathered in `stops` so a test can check them afterwards.
    std::shared_ptr<Tavrin::RedditStore> store = std::make_shared<Tavrin::RedditStore>(
        dir.filePath("RedditStore.sqlite").toStdString(),
        [this](const std::string& message) { stops.push_back(message); });
    std::shared_ptr<Tavrin::Graph::Container> container = store->persistentContainer();
    // Declared before the service and the client, so their log lines are captured from the start.
    Basalt::LogCapture capture;
    TestSupport::FakeService service;
    std::shared_ptr<Threadwork::RedditApi> api = Threadwork::RedditApi::create(
        "linux:app.tavrin.Test:1.0 (build 1)", std::make_shared<Threadwork::InMemoryKeychain>(),
        {service.baseUrl(), service.baseUrl(), "testclientid00", subsystem});
    std::shared_ptr<Tavrin::RedditService> sync = std::make_shared<Tavrin::RedditService>(
        container->viewContext(), container->newBackgroundContext().value(), api, subsystem);
    Services services;
    CommentJson json;
};

}  // namespace DetailTesting
