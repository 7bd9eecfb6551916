#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QListView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Tavrin/presentation/AppearanceService.h"
#include "Tavrin/presentation/PostDetailOrEmptyViewModel.h"
#include "Tavrin/presentation/PostListViewModel.h"
#include "Tavrin/store/RedditStore.h"
#include "Tavrin/sync/FeedRecords.h"
#include "Tavrin/sync/RedditService.h"
#include "Tavrin/ui/postlist/PostListModel.h"
#include "Tavrin/ui/postlist/PostListViewController.h"
#include "Threadwork/client/RedditApi.h"
#include "support/EventLoop.h"
#include "support/FakeService.h"
#include "support/ListingJson.h"

namespace PostListTesting {

using namespace std::chrono_literals;

// Pictures the test hands out: each load is recorded, answered at once with a picture of its
// own colour unless held, and its cancellation noted.
class RecordingImageService final : public Tavrin::ImageServiceType {
public:
    struct Load {
        QUrl url;
        bool cancelled = false;
    };

    Tavrin::ImageSingle loadImage(const QUrl& url) override {
        return Tavrin::ImageSingle([this, url](Tavrin::ImageSingle::Emitter out) {
            const std::size_t index = loads.size();
            loads.push_back({url, false});
            out.onCancel([this, index] { loads[index].cancelled = true; });
            if (hold) return;
            if (fail) {
                out.fail(Tavrin::ImageError::invalid());
                return;
            }
            QImage picture(120, 90, QImage::Format_ARGB32);
            picture.fill(QColor::fromHsv(int(qHash(url.toString()) % 360), 120, 220));
            out.succeed(picture);
        });
    }

    std::size_t loadsOf(const QUrl& url) const {
        return std::size_t(
            std::count_if(loads.begin(), loads.end(), [&](const Load& l) { return l.url == url; }));
    }

    bool hold = false;
    bool fail = false;
    std::vector<Load> loads;
};

struct Dependencies : Tavrin::HasAppearanceService,
                      Tavrin::HasImageService,
                      Tavrin::HasRedditService,
                      Tavrin::HasRedditStore {
    std::shared_ptr<Tavrin::AppearanceServiceType> appearance;
    std::shared_ptr<Tavrin::ImageServiceType> images;
    std::shared_ptr<Tavrin::RedditServiceType> reddit;
    std::shared_ptr<Tavrin::RedditStoreType> store;

    std::shared_ptr<Tavrin::AppearanceServiceType> appearanceService() const override {
        return appearance;
    }
    std::shared_ptr<Tavrin::ImageServiceType> imageService() const override { return images; }
    std::shared_ptr<Tavrin::RedditServiceType> redditService() const override { return reddit; }
    std::shared_ptr<Tavrin::RedditStoreType> redditStore() const override { return store; }
};

using TestSupport::childrenOf;
using TestSupport::listing;

// A post list over a real store file, the real sync service and real HTTP to the fake service,
// in a shown window; the test thread is the GUI thread.
class PostListTest : public ::testing::Test {
protected:
    PostListTest();
    ~PostListTest() override;

    std::shared_ptr<Tavrin::Graph::Context> view() { return container->viewContext(); }
    // Shows the list for the home feed (sorted best).
    void open(QSize size = QSize(460, 640));
    Tavrin::PostListModel& rows() { return controller->model(); }
    QListView& list() { return *controller->listView(); }
    QScrollBar& scrollBar() { return *list().verticalScrollBar(); }
    bool waitForRows(int count) {
        return TestSupport::waitUntil([&] { return rows().rowCount() >= count; }, 20s);
    }
    bool waitForRequests(const QString& path, std::size_t count) {
        return TestSupport::waitUntil([&] { return service.requests(path).size() >= count; }, 20s);
    }
    // Where a row lies in the viewport.
    QRect rowRect(int row) { return list().visualRect(rows().index(row)); }
    QPoint upvoteButton(int row);
    QPoint downvoteButton(int row);
    void click(QPoint inViewport, Qt::MouseButton button = Qt::LeftButton);
    void key(int key);
    // Saves a grab of the list where TAVRIN_SHOTS_DIR says (for a person to look at), when set.
    QImage shoot(const QString& name);

    QTemporaryDir dir;
    std::vector<std::string> stops;
    std::shared_ptr<Tavrin::RedditStore> store;
    std::shared_ptr<Tavrin::Graph::Container> container;
    TestSupport::FakeService service;
    std::shared_ptr<Threadwork::RedditApi> api;
    std::shared_ptr<Tavrin::Graph::Context> background;
    std::shared_ptr<Tavrin::RedditService> sync;
    std::shared_ptr<Tavrin::AppearanceService> appearance;
    std::shared_ptr<RecordingImageService> images = std::make_shared<RecordingImageService>();
    std::unique_ptr<Tavrin::PostListViewModel> listModel;
    std::unique_ptr<Tavrin::PostDetailOrEmptyViewModel> detailModel;
    std::unique_ptr<Tavrin::PostListViewController> controller;
};

}  // namespace PostListTesting
