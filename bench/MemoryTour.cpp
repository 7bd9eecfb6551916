// The resident memory of the program on a tour of every screen of the demo world, as a user
// takes it: signed in through the browser, every feed of the sidebar paged through, each kind of
// post opened, its media previewed and the post in a window of its own, the huge thread's
// placeholders expanded (four hundred of them) and read through, then left, a search, the
// preferences and the About window. Prints the resident set (and what the allocator holds) at each
// step. Run by bench/tour, which starts the demo world, a keyring and a virtual display.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

#include "PeakMemory.h"
#include "Tavrin/shell/AppDelegate.h"
#include "Tavrin/shell/SingleInstance.h"
#include "Tavrin/ui/detail/PostDetailListModel.h"
#include "Tavrin/ui/detail/PostDetailListView.h"
#include "Tavrin/ui/detail/PostDetailOrEmptyViewController.h"
#include "Tavrin/ui/detail/PostDetailViewController.h"
#include "Tavrin/ui/main/MainSplitViewController.h"
#include "Tavrin/ui/main/MainWindowController.h"
#include "Tavrin/ui/onboarding/OnboardingViewController.h"
#include "Tavrin/ui/onboarding/OnboardingWindowController.h"
#include "Tavrin/ui/onboarding/SignInViewController.h"
#include "Tavrin/ui/onboarding/WelcomeViewController.h"
#include "Tavrin/ui/postlist/PostListModel.h"
#include "Tavrin/ui/postlist/PostListViewController.h"
#include "Tavrin/ui/sidebar/SidebarListModel.h"
#include "Tavrin/ui/sidebar/SidebarViewController.h"
#include "TavrinConfig.h"

using namespace Tavrin;
using namespace std::chrono_literals;

namespace {

// Alternates a bounded pass of the event loop (at most 20 ms per call) with a short wait, so
// timers, network replies and deferred work all advance while the wall clock runs to the end of
// the duration.
void spin(std::chrono::milliseconds duration) {
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(5);
    }
}

// Polls the predicate about every 20 ms and returns false once the limit passes; a predicate that
// is already true returns at once without spinning. Callers that ignore the result simply carry on
// after a timeout.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 30s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        spin(20ms);
    }
    return true;
}

double residentMB() {
    // Divided by 1e6, so every figure printed here is in decimal megabytes, not 1024-based units.
    return double(Bench::detail::statusBytes("VmRSS")) / 1e6;
}

// The resident set, and of the heap what is in use and what is free but kept by the allocator.
double report(const char* step) {
    // Settles pending events for half a second first, so the sample reflects the step just taken
    // rather than work still queued behind it.
    spin(500ms);
    // uordblks (bytes allocated in the arenas) plus hblkhd (bytes in mmapped blocks) give what is
    // in use; fordblks is free arena space the allocator has not returned to the system.
    const struct mallinfo2 heap = mallinfo2();
    const double resident = residentMB();
    std::printf("%-46s resident %6.1f MB   heap in use %6.1f MB, free but kept %6.1f MB\n", step,
                resident, double(heap.uordblks + heap.hblkhd) / 1e6, double(heap.fordblks) / 1e6);
    std::fflush(stdout);
    return resident;
}

[[noreturn]] void fail(const char* what) {
    // Flushing stdout first keeps every report line already printed ahead of the error; _Exit then
    // skips destructors and atexit handlers, so no window or application teardown runs.
    std::fflush(stdout);
    std::fprintf(stderr, "tour: %s\n", what);
    std::fflush(stderr);
    std::_Exit(1);
}

void trigger(QWidget& window, const QString& text) {
    for (QAction* action : window.findChildren<QAction*>()) {
        // The first enabled action whose text matches exactly wins; a missing one is only logged,
        // so the tour goes on with its other steps.
        if (action->text() == text && action->isEnabled()) {
            action->trigger();
            return;
        }
    }
    std::fprintf(stderr, "tour: no enabled action \"%s\"\n", qPrintable(text));
}

// Where the resident set lies: the mappings holding most of it, by file (anonymous ones apart).
void reportMappings() {
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly)) return;
    std::map<QString, long long> byName;
    QString name;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        // In smaps a mapping's header starts with an address range such as "7f00-7f10" and has at
        // least five fields, with the path as an optional sixth; field lines like "Rss:" end their
        // first word with a colon, which this test excludes.
        if (words.size() >= 5 && words[0].contains('-') && !words[0].endsWith(':')) {
            name = words.size() >= 6 ? QString::fromUtf8(words[5]) : QStringLiteral("[anonymous]");
        } else if (words.size() >= 2 && words[0] == "Rss:") {
            // Rss is given in kB and summed per mapped name, so two mappings of one library with
            // 4000 and 1200 kB add up to 5200 kB, printed as 5.2 MB.
            byName[name] += words[1].toLongLong();
        }
    }
    std::vector<std::pair<long long, QString>> largest;
    for (const auto& [mapped, kilobytes] : byName) largest.emplace_back(kilobytes, mapped);
    // Sorting the (kilobytes, name) pairs through reverse iterators puts the largest first; only
    // the top twelve are printed.
    std::sort(largest.rbegin(), largest.rend());
    for (std::size_t i = 0; i < std::min<std::size_t>(12, largest.size()); ++i)
        std::printf("    %8.1f MB  %s\n", double(largest[i].first) / 1e3,
                    qPrintable(largest[i].second));
}

class Tour {
public:
    explicit Tour(AppDelegate& delegate) : coordinator_(delegate.coordinator()) {}

    void run() {
        signIn();
        const double signedIn = report("after sign-in, the home feed shown");
        everyFeed();
        report("after every feed of the sidebar");
        everyKindOfPost();
        report("after each kind of post, previewed and in a window");
        // Sampled again right before the huge thread, so after minus before counts only what that
        // thread leaves behind once the post is left.
        const double before = report("before the huge thread");
        hugeThread();
        report("with the huge thread expanded and read through");
        leaveThePost();
        const double after = report("after leaving the huge thread");
        otherWindows();
        const double toured = report("after the tour");
        reportMappings();
        // Gives the allocator's free pages back to the system, so the next report shows how much
        // of the resident set was free memory the allocator had kept.
        malloc_trim(0);
        report("after the tour, the heap's free pages given back");
        // The targets are printed beside the figures for reading only; nothing here checks them.
        std::printf(
            "\nsigned in %.1f MB; after the tour %.1f MB (target <= 150 MB); held after "
            "leaving the huge thread %+.1f MB (target <= 20 MB)\n",
            signedIn, toured, after - before);
    }

private:
    // Null until sign-in has produced a main window; postList and post dereference it unchecked,
    // so they may only be called after signIn succeeds.
    MainWindowController* mainWindow() const {
        for (const auto& controller : coordinator_.windowControllers())
            if (auto* main = dynamic_cast<MainWindowController*>(controller.get())) return main;
        return nullptr;
    }
    PostListViewController& postList() const {
        return *mainWindow()->mainSplitViewController()->postListColumn().view;
    }

    void signIn() {
        if (!waitUntil([&] {
                auto onboarding = coordinator_.onboardingWindowController();
                return onboarding && onboarding->window()->isVisible();
            }))
            fail("no onboarding window");
        auto onboarding = coordinator_.onboardingWindowController();
        auto* welcome = dynamic_cast<WelcomeViewController*>(
            onboarding->viewController()->contentViewController());
        if (!welcome) fail("no welcome page");
        QTest::mouseClick(welcome->getStartedButton(), Qt::LeftButton);
        SignInViewController* signIn = onboarding->signInViewController();
        waitUntil([&] { return signIn->isVisible(); });
        QTest::mouseClick(signIn->openInBrowserButton(), Qt::LeftButton);
        // Releases this handle to the onboarding controller, so the tour itself does not keep it
        // alive once sign-in moves on.
        onboarding.reset();
        if (!waitUntil([&] { return mainWindow() != nullptr; }, 60s)) fail("no main window");
        // More than ten rows in the post list is taken as the home feed having loaded.
        if (!waitUntil([&] { return postList().model().rowCount() > 10; })) fail("no home feed");
    }

    // Each feed of the sidebar, its list scrolled to the end twice (a page more each time).
    void everyFeed() {
        SidebarViewController* sidebar =
            mainWindow()->mainSplitViewController()->sidebarViewController();
        QListView* list = sidebar->listView();
        for (int row = 0; row < sidebar->model()->rowCount(); ++row) {
            const QModelIndex index = sidebar->model()->index(row);
            // Rows without the selectable flag are skipped, since they cannot become the current
            // feed.
            if (!(sidebar->model()->flags(index) & Qt::ItemIsSelectable)) continue;
            list->setCurrentIndex(index);
            // A feed still empty after ten seconds is not fatal; the scrolling below runs
            // regardless.
            waitUntil([&] { return postList().model().rowCount() > 0; }, 10s);
            for (int page = 0; page < 2; ++page) {
                postList().listView()->scrollToBottom();
                spin(1s);
            }
        }
        // Returns to the first sidebar row, the feed the later steps search for posts by title.
        list->setCurrentIndex(sidebar->model()->index(0));
        waitUntil([&] { return postList().model().rowCount() > 10; });
    }

    int rowTitled(const char* title) const {
        const auto& model = postList().model();
        for (int i = 0; i < model.rowCount(); ++i)
            if (model.row(i).title.plainText().startsWith(QLatin1String(title))) return i;
        return -1;
    }
    void select(int row) {
        postList().listView()->setCurrentIndex(postList().model().index(row));
        // Two seconds give the selected post's detail column time to load before the next action.
        spin(2s);
    }
    void closeOtherWindows() {
        QWidget* main = mainWindow()->window();
        for (const auto& controller : coordinator_.windowControllers()) {
            // Every window but the main one is closed, covering previews, post windows,
            // preferences and About alike.
            if (controller->window() != main) controller->window()->close();
        }
        spin(500ms);
    }

    void everyKindOfPost() {
        const char* kinds[] = {"Welcome to the demo world", "A tall picture", "A gallery",
                               "A short clip"};
        QWidget& window = *mainWindow()->window();
        for (const char* title : kinds) {
            const int row = rowTitled(title);
            if (row < 0) {
                std::fprintf(stderr, "tour: no post \"%s\" in the home feed\n", title);
                continue;
            }
            select(row);
            trigger(window, QStringLiteral("Preview Media"));
            spin(2s);
            closeOtherWindows();
            trigger(window, QStringLiteral("Open Post in New Window"));
            spin(2s);
            closeOtherWindows();
            // A report after each post shows which kind of post adds most to the resident set.
            report(qPrintable(QStringLiteral("  after \"%1\"").arg(QLatin1String(title))));
        }
    }

    PostDetailViewController* post() const {
        return mainWindow()->mainSplitViewController()->detailColumn().view->postView();
    }

    void hugeThread() {
        const int row = rowTitled("A huge thread");
        if (row < 0) fail("no huge thread in the home feed");
        select(row);
        // The thread counts as loaded once it shows more than a hundred comment rows; on a timeout
        // the row count, view pointer and title are printed before failing.
        if (!waitUntil([&] { return post() && post()->model().comments().rowCount() > 100; },
                       60s)) {
            std::printf("rows: %d, post view %p, title %s\n",
                        post() ? post()->model().comments().rowCount() : -1, (void*)post(),
                        post() ? post()->post().title().c_str() : "");
            fail("the huge thread did not load");
        }
        expandEveryPlaceholder();
        std::printf("the thread shows %d rows\n", post()->model().comments().rowCount());
        PostDetailListView* list = post()->listView();
        QScrollBar* bar = list->verticalScrollBar();
        spin(3s);
        // Steps the scroll bar one viewport height at a time, processing events at each stop so
        // every page of rows is laid out and drawn as a reader would see it.
        for (int value = 0; value < bar->maximum(); value += list->viewport()->height()) {
            bar->setValue(value);
            QApplication::processEvents();
        }
        spin(1s);
    }

    // As a reader pressing every "more replies" row in turn, until the whole thread shows.
    void expandEveryPlaceholder() {
        auto& model = post()->model();
        // Four hundred expansions cap the loop even if placeholders keep appearing.
        for (int expansions = 0; expansions < 400; ++expansions) {
            int more = -1;
            for (int i = 0; i < model.comments().rowCount() && more < 0; ++i)
                if (model.kind(model.commentRow(i)) == PostDetailListModel::RowKind::more &&
                    model.expansionFailure(model.comments().objectId(i)).isEmpty())
                    more = model.commentRow(i);
            if (more < 0) return;
            // The placeholder is held by object id, not row, because rows shift once its replies
            // are inserted.
            const Graph::ObjectID placeholder = model.comments().objectId(model.commentIndex(more));
            post()->expand(more);
            // Until the placeholder's row gives way to its replies, or says why it cannot.
            if (!waitUntil(
                    [&] {
                        return model.rowOf(placeholder) < 0 ||
                               !model.expansionFailure(placeholder).isEmpty();
                    },
                    10s))
                return;
        }
    }

    void leaveThePost() {
        // Selecting another post replaces the huge thread in the detail column.
        select(rowTitled("Welcome to the demo world"));
        spin(2s);
    }

    void otherWindows() {
        QWidget& window = *mainWindow()->window();
        mainWindow()->searchAction()->trigger();
        // Text is typed only if the search action moved focus into a line edit; Escape then
        // dismisses the search.
        if (auto* field = window.focusWidget(); field && qobject_cast<QLineEdit*>(field)) {
            QTest::keyClicks(field, QStringLiteral("pic"));
            spin(2s);
            QTest::keyClick(field, Qt::Key_Escape);
        }
        coordinator_.showPreferencesWindow();
        spin(1s);
        closeOtherWindows();
        coordinator_.showAboutWindow();
        spin(1s);
        closeOtherWindows();
    }

    // Owned by the delegate, so a Tour must not outlive the delegate it was built from.
    AppCoordinator& coordinator_;
};

}  // namespace

int main(int argc, char* argv[]) {
    // As the program's main does.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    // Two arenas at most keep threads from each holding free memory in arenas of their own.
    mallopt(M_ARENA_MAX, 2);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavrin"));
    QApplication::setOrganizationDomain(QString::fromUtf8(TavrinConfig::bundleId));

    SingleInstance instance(SingleInstance::defaultServerPath());
    if (instance.start(QString::fromLatin1(SingleInstance::openWindowMessage)) !=
        SingleInstance::Role::primary)
        fail("another instance is running");
    AppDelegate delegate(DependencyContainer::standard());
    instance.onMessage = [&delegate](const QString& text) { delegate.handleMessage(text); };
    // A baseline taken before any window exists.
    report("at launch, before any window");
    delegate.applicationDidFinishLaunching();
    // Deferred until the event loop runs, so the launch's queued work has started; quitting
    // afterwards makes exec return and main exit with 0.
    QTimer::singleShot(0, [&] {
        Tour(delegate).run();
        QApplication::quit();
    });
    return app.exec();
}
