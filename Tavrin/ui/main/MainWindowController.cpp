#include "Tavrin/ui/main/MainWindowController.h"

#include <QListWidget>
#include <QMainWindow>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStatusBar>

#include "Tavrin/store/RedditQueries.h"
#include "Tavrin/store/graph/LiveQuery.h"
#include "Tavrin/sync/FeedRecords.h"
#include "Tavrin/ui/support/AppMenu.h"
#include "Tavrin/ui/support/DemoBuild.h"

namespace Tavrin {

std::shared_ptr<MainWindowController> MainWindowController::create(WindowRegistry& registry,
                                                                   ApplicationCommands& commands,
                                                                   RedditAccount account,
                                                                   RedditFeed feed,
                                                                   Dependencies dependencies) {
    return make<MainWindowController>(registry, commands, std::move(account), std::move(feed),
                                      std::move(dependencies));
}

MainWindowController::MainWindowController(WindowRegistry& registry, ApplicationCommands& commands,
                                           RedditAccount account, RedditFeed feed,
                                           Dependencies dependencies)
    : WindowController("MainWindowController", registry),
      dependencies_(std::move(dependencies)),
      account_(std::move(account)),
      feed_(std::move(feed)) {
    auto window = std::make_unique<QMainWindow>();
    window->setWindowTitle(isDemoBuild ? tr("Tavrin (Demo)") : tr("Tavrin"));
    window->resize(1100, 720);
    postList_ = new QListWidget(window.get());
    postList_->setUniformItemSizes(true);
    window->setCentralWidget(postList_);
    installAppMenu(*window, commands);
    setWindow(std::move(window), QStringLiteral("Main Window"));

    posts_ = std::make_unique<Graph::LiveQuery>(
        dependencies_.get<HasRedditStore>().redditStore()->persistentContainer()->viewContext(),
        Queries::postsOfFeed(feed_.id()));
    Graph::LiveQueryDelegate delegate;
    delegate.didChange = [this] { reloadRows(); };
    posts_->setDelegate(std::move(delegate));
    posts_->performFetch();
    reloadRows();

    connect(postList_->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { loadNextPageIfNeeded(); });
    loadNextPageIfNeeded();
}

MainWindowController::~MainWindowController() = default;

void MainWindowController::reloadRows() {
    auto context = feed_.context();
    QScrollBar* bar = postList_->verticalScrollBar();
    {
        // Rebuilt in place: the reader keeps the position, and no page is asked for meanwhile.
        const QSignalBlocker quiet(bar);
        const int position = bar->value();
        postList_->clear();
        for (const auto& object : posts_->objects())
            postList_->addItem(QString::fromStdString(RedditPost(context, object).title()));
        bar->setValue(position);
    }
    loadNextPageIfNeeded();
}

void MainWindowController::loadNextPageIfNeeded() {
    if (loading_) return;
    const QScrollBar* bar = postList_->verticalScrollBar();
    // Past nine tenths of the list, or a list too short to scroll.
    const bool nearEnd = bar->maximum() == 0 || bar->value() >= bar->maximum() * 9 / 10;
    if (!nearEnd) return;
    const auto request = nextPageRequest(feed_);
    if (!request) return;
    loading_ = true;
    QPointer<QMainWindow> window(static_cast<QMainWindow*>(this->window()));
    dependencies_.get<HasRedditService>()
        .redditService()
        ->loadNextPage(feed_.objectID(), request->after)
        .subscribe(
            [this](const Threadwork::LinkPage&) {
                loading_ = false;
                loadNextPageIfNeeded();
            },
            [window](const Threadwork::RedditError& error) {
                // Stays stopped until the window is opened again: a failing feed is not retried
                // in a loop.
                if (window)
                    window->statusBar()->showMessage(
                        QString::fromStdString(error.localizedDescription()));
            })
        .store(disposables_);
}

}  // namespace Tavrin
