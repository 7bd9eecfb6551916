/*
 * Builds a main window for UI tests over real services. MainWorld adds appearance, image, search
 * and synchronisation services to the sign-in world, and MainDependencies hands their shared
 * pointers to the window through the accessor interfaces it takes. openMainWindow signs in if
 * needed, finds or inserts the account, makes the home feed and shows the window active; each call
 * opens another window over the same services. Helpers insert a post on the view context, save
 * changes from a background context and clear the saved window settings between tests.
 */
#pragma once

#include <QApplication>
#include <QSettings>
#include <QTest>
#include <memory>
#include <string>

#include "Tavrin/presentation/AppearanceService.h"
#include "Tavrin/store/RedditRecords.h"
#include "Tavrin/sync/AccountService.h"
#include "Tavrin/sync/FeedRecords.h"
#include "Tavrin/sync/ImageService.h"
#include "Tavrin/sync/RedditService.h"
#include "Tavrin/sync/SearchService.h"
#include "Tavrin/ui/main/MainWindowController.h"
#include "UiTesting.h"
#include "support/CountedCommands.h"
#include "support/EventLoop.h"
#include "support/SignInWorld.h"

namespace UiTesting {

using Commands = TestSupport::CountedCommands;

// The accessors a main window takes, over shared services.
struct MainDependencies : Tavrin::HasAppearanceService,
                          Tavrin::HasImageService,
                          Threadwork::HasRedditApiService,
                          Tavrin::HasRedditService,
                          Tavrin::HasRedditStore,
                          Tavrin::HasSearchService {
    // Each accessor returns the pointer held here, so windows made from one set of dependencies
    // share the same service objects.
    std::shared_ptr<Tavrin::AppearanceServiceType> appearance;
    std::shared_ptr<Tavrin::ImageServiceType> images;
    std::shared_ptr<Threadwork::RedditApiServiceType> api;
    std::shared_ptr<Tavrin::RedditServiceType> reddit;
    std::shared_ptr<Tavrin::RedditStoreType> store;
    std::shared_ptr<Tavrin::SearchServiceType> search;

    std::shared_ptr<Tavrin::AppearanceServiceType> appearanceService() const override {
        return appearance;
    }
    std::shared_ptr<Tavrin::ImageServiceType> imageService() const override { return images; }
    std::shared_ptr<Threadwork::RedditApiServiceType> redditApi() const override { return api; }
    std::shared_ptr<Tavrin::RedditServiceType> redditService() const override { return reddit; }
    std::shared_ptr<Tavrin::RedditStoreType> redditStore() const override { return store; }
    std::shared_ptr<Tavrin::SearchServiceType> searchService() const override { return search; }
};

// Every service a main window takes, for real: the store file, the client talking to the fake
// service, the synchronisation and search services, the settings.
struct MainWorld : TestSupport::SignInWorld {
    // In-class initialisers run after the base world, in declaration order, so the directory,
    // client and store used below already exist.
    std::shared_ptr<Tavrin::AppearanceService> appearance =
        std::make_shared<Tavrin::AppearanceService>(Tavrin::SystemFonts{});
    std::shared_ptr<Tavrin::ImageService> images =
        std::make_shared<Tavrin::ImageService>(Tavrin::ImageCacheSettings{
            dir.filePath("images"), Tavrin::ImageCacheSettings::defaultSizeBytes});
    std::shared_ptr<Tavrin::SearchService> search = std::make_shared<Tavrin::SearchService>(api);
    // The synchronisation service takes the store's view context and a new background context of
    // its own.
    std::shared_ptr<Tavrin::RedditService> reddit = std::make_shared<Tavrin::RedditService>(
        store->persistentContainer()->viewContext(),
        store->persistentContainer()->newBackgroundContext().value(), api,
        TestSupport::testSubsystem);

    // Copies the pointers, not the services, so the window and the test see the same objects.
    MainDependencies dependencies() const {
        MainDependencies made;
        made.appearance = appearance;
        made.images = images;
        made.api = api;
        made.reddit = reddit;
        made.store = store;
        made.search = search;
        return made;
    }

    std::shared_ptr<Tavrin::Graph::Context> view() const {
        return store->persistentContainer()->viewContext();
    }
    // Makes the home feed, sorted by best, on the view context and saves it before a window is
    // given it.
    Tavrin::RedditFeed homeFeed() {
        auto feed = Tavrin::makeFrontpageFeed(Tavrin::FrontpageCategory::home,
                                              Tavrin::FrontpageSortOrder::best, view());
        store->save();
        return feed;
    }
    // The id is the same on every call unless one is passed; every other field is fixed.
    Tavrin::RedditPost insertPost(const std::string& id = "t3_abc123") {
        auto post = Tavrin::insertRecord<Tavrin::RedditPost>(view());
        post.setId(*Threadwork::ThingId::fromRawValue(id));
        post.setTitle("A title");
        post.setAuthorName("someone");
        post.setSubredditName("pics");
        post.setSubredditId(*Threadwork::ThingId::fromRawValue("t5_2qh0u"));
        post.setPermalink("/r/pics/comments/abc123/a_title/");
        post.setUrl("https://example.com/article");
        post.setTimestamp(1'700'000'000);
        post.setCreatedAt(1'700'000'000);
        store->save();
        return post;
    }
    // Changes records on a background context and saves there, as the services do.
    template <typename F>
    void saveInBackground(F change) {
        // A fresh background context per call; the change and the asserted save run in one
        // performAndWait block on it.
        auto background = store->persistentContainer()->newBackgroundContext().value();
        background->performAndWait([&] {
            change(background);
            ASSERT_TRUE(background->save().ok());
        });
    }
    // A main window over this world, shown in front with the keyboard.
    std::shared_ptr<Tavrin::MainWindowController> openMainWindow(Registry& registry,
                                                                 Commands& commands) {
        // Sets a credential valid for an hour only when the client is not signed in, so a
        // credential a test set stays.
        if (!api->isSignedIn()) {
            api->setCredential({"access",
                                Threadwork::OAuthCredential::Clock::now() + std::chrono::hours(1),
                                "refresh", "identity read mysubreddits vote"});
        }
        // Reuses the stored account when there is one, so a second window shares the first one's
        // account.
        auto account = Tavrin::AccountService(store).fetchAccount();
        if (!account) account = Tavrin::AccountService(store).insertAccount();
        auto controller = Tavrin::MainWindowController::create(
            registry, commands, *account, homeFeed(), dependencies(), [this](const QUrl& url) {
                opened.push_back(url);
                return true;
            });
        controller->showWindow();
        // EXPECT rather than ASSERT, because gtest's fatal assertions only work in functions
        // returning void.
        QApplication::setActiveWindow(controller->window());
        EXPECT_TRUE(QTest::qWaitForWindowActive(controller->window()));
        return controller;
    }

    // URLs the windows asked to open, in order.
    std::vector<QUrl> opened;
};

// Starts a test from the toolbar and column arrangements a user never touched.
inline void forgetWindowSettings() {
    // The toolbar arrangement is stored under "MainToolbar", where the toolbar test reads it back;
    // removing both keys makes a window open with the defaults.
    QSettings settings;
    settings.remove("MainToolbar");
    settings.remove("Main Window");
}

}  // namespace UiTesting
