/*
 * Checks the post detail pane and the post's own window by driving them through their inputs and
 * reading back the widgets they build. The pane's view model takes inputs to show a post, show
 * nothing, or start loading a post by identifier. The pane controller then holds exactly one of an
 * empty view, a loading view or a post view, and the tests assert which one exists and what it
 * displays. Window tests build controllers through a registry and counted commands and read the
 * toolbar back as a list of names. They keep toolbar settings under an application name of their
 * own, so that test programs running side by side don't share them.
 */
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QToolBar>

#include "DetailTesting.h"
#include "Tavrin/presentation/PostDetailOrEmptyViewModel.h"
#include "Tavrin/ui/detail/PostDetailListView.h"
#include "Tavrin/ui/detail/PostDetailOrEmptyViewController.h"
#include "Tavrin/ui/detail/PostDetailPlaceholderViews.h"
#include "Tavrin/ui/detail/PostDetailWindowController.h"
#include "Tavrin/ui/media/MediaPreviewFrames.h"
#include "Tavrin/ui/media/MediaPreviewViewController.h"
#include "Tavrin/ui/media/MediaPreviewWindowController.h"
#include "Tavrin/ui/media/PostDetailMediaImageView.h"
#include "Tavrin/ui/support/FailureView.h"
#include "Tavrin/ui/support/ProgressIndicatorView.h"
#include "UiTesting.h"
#include "support/CountedCommands.h"
#include "support/Screenshots.h"

using namespace Tavrin;
using namespace DetailTesting;
using TestSupport::Reply;
using TestSupport::waitUntil;

namespace {

// Fixture for the pane: a view model and a pane controller built from it and the fixture's
// services. The model is declared first because members are constructed in declaration order and
// the pane is built from the model.
class DetailPane : public DetailTest {
protected:
    DetailPane() {
        // A fixed, shown size gives the list a known height. At 300 high, ten comment rows are
        // enough to need a scroll bar.
        pane.resize(600, 300);
        pane.show();
    }

    PostDetailOrEmptyViewModel model;
    PostDetailOrEmptyViewController pane{model, services};
};

TEST_F(DetailPane, StartsEmpty) {
    // ASSERT rather than EXPECT, because the lines below dereference the empty view.
    ASSERT_TRUE(pane.emptyView());
    EXPECT_EQ(pane.postView(), nullptr);
    EXPECT_EQ(pane.loadingView(), nullptr);
    EXPECT_EQ(pane.emptyView()->textField()->text(), "No posts selected");
    const QFont font = pane.emptyView()->textField()->font();
    // The empty text is 15 points larger than the application font. For example, a 13 pt default
    // gives a 28 pt label.
    EXPECT_EQ(font.pointSizeF(), QApplication::font().pointSizeF() + 15);
    EXPECT_EQ(font.weight(), QFont::Light);
}

TEST_F(DetailPane, ShowsAPostAndKeepsThePostViewForTheNext) {
    // Serves the post's thread as ten top-level rows, one of them a placeholder holding back the
    // three identifiers that ids makes.
    serveTenRowsWithPlaceholder(ids("k", 3));
    auto first = post("t3_45xjdr", "First");
    model.inputs().displayPost(first);
    // The post view exists at once after displayPost, before any comment has arrived; the rows
    // come later.
    PostDetailViewController* view = pane.postView();
    ASSERT_TRUE(view);
    EXPECT_EQ(pane.emptyView(), nullptr);
    // Comments arrive asynchronously, so the test polls with a generous limit rather than checking
    // once.
    ASSERT_TRUE(waitUntil([&] { return view->model().comments().rowCount() == 10; }, 10s));
    QScrollBar* bar = view->listView()->verticalScrollBar();
    // The scroll bar's range is set only after layout, so a maximum of 0 here means the rows fit
    // and the scroll-to-top check below would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 0; })) << "the pane is short";
    // Scrolled to the bottom so that the reset to 0 after the second post is observable.
    bar->setValue(bar->maximum());

    // A second post with the same identifier but another title. The checks below compare object
    // identity, not the title.
    auto second = post("t3_45xjdr", "Second");
    model.inputs().displayPost(second);
    EXPECT_EQ(pane.postView(), view) << "the post view is reused";
    EXPECT_EQ(view->post().objectID(), second.objectID());
    EXPECT_EQ(bar->value(), 0) << "and scrolled to the top";

    // Showing nothing drops the post view, so the next post shown will build a fresh one.
    model.inputs().displayEmpty();
    EXPECT_EQ(pane.postView(), nullptr);
    EXPECT_TRUE(pane.emptyView());
}

TEST_F(DetailPane, LoadsAPostByIdentifierAndThenShowsIt) {
    serveTenRowsWithPlaceholder(ids("k", 3));
    // The identifier is given without its "t3_" prefix; the loaded post's identifier has the
    // prefix, as checked below.
    model.inputs().startLoadingPost("45xjdr");
    ASSERT_TRUE(pane.loadingView());
    EXPECT_EQ(pane.postView(), nullptr);
    EXPECT_EQ(pane.emptyView(), nullptr);
    // The indicator is already animating right after the input, before any reply has been served.
    EXPECT_TRUE(pane.loadingView()->loadingIndicator()->isAnimating());
    // The loading view gives way to the post view only once the request has been answered.
    ASSERT_TRUE(waitUntil([&] { return pane.postView() != nullptr; }, 10s));
    EXPECT_EQ(pane.postView()->post().id().rawValue(), "t3_45xjdr");
    EXPECT_EQ(pane.loadingView(), nullptr);
    // The standalone post came with its rows: shown without a second request.
    EXPECT_EQ(pane.postView()->model().comments().rowCount(), 10);
    EXPECT_FALSE(pane.postView()->isLoadingRowVisible());
    // Exactly one request shows that the comments came with the post itself and were not fetched
    // again.
    EXPECT_EQ(service.requests("/comments/45xjdr").size(), 1u);
}

// A post opened by its address that cannot be had says why, with Retry and Open in Browser,
// instead of "Loading…" forever; the failure is still printed.
TEST_F(DetailPane, AFailedLoadSaysWhyAndOffersRetryAndTheBrowser) {
    // A short deadline, so that the slowly dripped reply in the last case runs past it and times
    // out within the test's wait.
    api->setRequestDeadline(400ms);
    // Each case pairs a served reply with the text the failure's explanation must start with; the
    // name only labels the trace.
    struct Row {
        const char* name;
        Reply reply;
        const char* cause;
    };
    const Row rows[] = {
        {"missing", Reply::json(404, R"({"message": "Not Found", "error": 404})"), "Not found"},
        {"private", Reply::json(403, R"({"reason": "private", "message": "Forbidden"})"),
         "This community is private"},
        {"failing", Reply::json(503, "{}"), "Reddit is having trouble"},
        {"dripping", Reply::json(200, QByteArray(4000, ' ')).dripping(50ms),
         "Reddit didn't answer in time"},
    };
    // The pane is reused for every case; each case starts a new load on the same pane.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each case gets its own identifier, for example "gonemissing". Its registered reply and
        // its requests then don't mix with the other cases.
        const std::string id = std::string("gone") + row.name;
        service.on(QString::fromStdString("/comments/" + id), row.reply);
        // Standard output is captured around the load so that the printed failure can be checked.
        testing::internal::CaptureStdout();
        model.inputs().startLoadingPost(id);
        ASSERT_TRUE(pane.loadingView());
        FailureView* failure = pane.loadingView()->failureView();
        // The failure view is looked up once and then polled, because it only becomes visible when
        // the request fails or times out.
        ASSERT_TRUE(waitUntil([&] { return failure->isVisible(); }, 10s));
        const std::string printed = testing::internal::GetCapturedStdout();
        // rfind with a start position of 0 only matches at the beginning, so this checks that the
        // output starts with the prefix.
        EXPECT_EQ(printed.rfind("Failed to fetch post: ", 0), 0u) << printed;
        EXPECT_FALSE(pane.loadingView()->loadingIndicator()->isVisible());
        EXPECT_EQ(failure->titleLabel()->text(), "Couldn't open this post");
        EXPECT_TRUE(failure->explanationLabel()->text().startsWith(row.cause))
            << failure->explanationLabel()->text().toStdString();
        EXPECT_TRUE(failure->retryButton()->isVisible());
        EXPECT_TRUE(failure->openInBrowserButton()->isVisible());
        // The browser address is the comments path with a trailing slash, for example
        // "/comments/gonemissing/".
        EXPECT_EQ(pane.loadingView()->webUrl().path(),
                  QString::fromStdString("/comments/" + id + "/"));
    }
}

TEST_F(DetailPane, RetryAfterAFailedLoadShowsThePost) {
    // A list of one reply: the first request gets 503, and the rows registered after the failure
    // shows answer the retry.
    service.on("/comments/45xjdr", std::vector<Reply>{Reply::json(503, "{}")});
    model.inputs().startLoadingPost("45xjdr");
    FailureView* failure = pane.loadingView()->failureView();
    ASSERT_TRUE(waitUntil([&] { return failure->isVisible(); }, 10s));
    serveTenRowsWithPlaceholder(ids("k", 3));
    failure->retryButton()->click();
    // Pressing Retry hides the failure and restarts the indicator at once, before any reply
    // arrives.
    EXPECT_FALSE(failure->isVisible());
    EXPECT_TRUE(pane.loadingView()->loadingIndicator()->isAnimating());
    ASSERT_TRUE(waitUntil([&] { return pane.postView() != nullptr; }, 10s));
    EXPECT_EQ(pane.postView()->post().id().rawValue(), "t3_45xjdr");
}

// Settings of a name of their own: test programs run side by side.
struct OwnSettings {
    // The application name in force before, restored by the destructor.
    QString before = QCoreApplication::applicationName();
    // The name is built from the current test's name, so this must be constructed while a test is
    // running. A default-constructed QSettings reads the application name, so every QSettings made
    // after this uses the test's own store, which is emptied here and again on destruction.
    OwnSettings() {
        QCoreApplication::setApplicationName(
            QString("ui_tests-%1")
                .arg(testing::UnitTest::GetInstance()->current_test_info()->name()));
        QSettings().clear();
    }
    ~OwnSettings() {
        QSettings().clear();
        QCoreApplication::setApplicationName(before);
    }
};

// Fixture for post windows. The settings member is declared first, so the application name is
// switched before the registry and the commands are built and switched back only after they are
// gone.
class PostWindow : public DetailTest {
protected:
    OwnSettings settings;

    // Turns the toolbar into names. A separator becomes "separator". A widget-backed action with
    // no text becomes "flexible-space" when its horizontal policy is Expanding and "space"
    // otherwise. Every other action gives its text, so the voting group reads as "Upvote" and
    // "Downvote".
    std::vector<QString> shownItems(const PostDetailWindowController& controller) {
        std::vector<QString> items;
        for (QAction* action : controller.toolbar()->actions()) {
            if (action->isSeparator())
                items.push_back("separator");
            else if (auto* widget = controller.toolbar()->widgetForAction(action);
                     widget && action->text().isEmpty())
                items.push_back(widget->sizePolicy().horizontalPolicy() == QSizePolicy::Expanding
                                    ? "flexible-space"
                                    : "space");
            else
                items.push_back(action->text());
        }
        return items;
    }

    UiTesting::Registry registry;
    TestSupport::CountedCommands commands;
};

TEST_F(PostWindow, TitledWithThePostAndItsDefaultToolbar) {
    serveTenRowsWithPlaceholder(ids("k", 3));
    auto controller = PostDetailWindowController::create(
        registry, commands, post("t3_45xjdr", "A window's post"), services);
    // The window is titled with the post's title.
    EXPECT_EQ(controller->window()->windowTitle(), "A window's post");
    EXPECT_EQ(shownItems(*controller), (std::vector<QString>{"Upvote", "Downvote", "flexible-space",
                                                             "Save", "Share", "Open in Browser"}));
    // Share and Save start disabled while Open in Browser is enabled; the vote action's icon is
    // checked only for being present.
    EXPECT_FALSE(controller->action("share")->isEnabled());
    EXPECT_FALSE(controller->action("save")->isEnabled());
    EXPECT_TRUE(controller->action("open-in-browser")->isEnabled());
    EXPECT_FALSE(controller->action("vote-up")->icon().isNull());
    ASSERT_TRUE(controller->postDetailViewController());
    // The web address is built from the post's subreddit and link path, not from the bare
    // identifier.
    EXPECT_EQ(controller->postDetailViewController()->webUrl().path(),
              "/r/test/comments/45xjdr/a_post/");
}

// The toolbar's pictures are the one tinted set: in the dark palette the arrows and the browser
// picture are drawn light, not black on dark grey.
TEST_F(PostWindow, TheToolbarsPicturesTakeThePalettesColour) {
    serveTenRowsWithPlaceholder(ids("k", 3));
    const auto p = post("t3_45xjdr", "A window's post");
    // The body runs once for each colour scheme, with that scheme's palette.
    TestSupport::inLightAndDark([&](const QString& scheme, const QPalette& palette) {
        auto controller = PostDetailWindowController::create(registry, commands, p, services);
        controller->showWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->window()));
        // Only the pictures drawn as glyphs are checked: the two arrows and the browser picture.
        for (const char* item : {"vote-up", "vote-down", "open-in-browser"}) {
            SCOPED_TRACE(item);
            // Rendered at 16×16 and converted to ARGB32, so that pixelColor reads a true alpha
            // value.
            const QImage icon = controller->action(item)
                                    ->icon()
                                    .pixmap(QSize(16, 16))
                                    .toImage()
                                    .convertToFormat(QImage::Format_ARGB32);
            // The most opaque pixel is the picture's own colour.
            QColor drawn;
            for (int y = 0; y < icon.height(); ++y) {
                for (int x = 0; x < icon.width(); ++x) {
                    const QColor pixel = icon.pixelColor(x, y);
                    // Ties keep the first pixel found, so a picture of one flat opaque colour
                    // gives that colour.
                    if (!drawn.isValid() || pixel.alpha() > drawn.alpha()) drawn = pixel;
                }
            }
            ASSERT_TRUE(drawn.isValid());
            // The lightness may differ from the palette's button text by at most 0.2. This catches
            // black glyphs on a dark palette, whose lightness is near 0 against a light text
            // colour.
            EXPECT_NEAR(drawn.lightnessF(), palette.color(QPalette::ButtonText).lightnessF(), 0.2);
        }
        TestSupport::saveScreenshot(*controller->window(), "post-window-" + scheme);
        // Closed before the next scheme runs, so that the next pass starts with no open window.
        controller->close();
    });
}

TEST_F(PostWindow, TheToolbarsItemsAreKeptForTheNextWindow) {
    serveTenRowsWithPlaceholder(ids("k", 3));
    auto p = post();
    {
        auto first = PostDetailWindowController::create(registry, commands, p, services);
        // The list given has a duplicate "open-in-browser" and a name that doesn't exist, and both
        // are dropped in what is stored.
        first->setToolbarItems(
            {"open-in-browser", "separator", "voting-group", "open-in-browser", "no-such-item"});
        // The controller is closed and then destroyed at the end of the block; the stored list is
        // read only afterwards.
        first->close();
    }
    EXPECT_EQ(QSettings().value("PostDetailToolbar").toStringList(),
              (QStringList{"open-in-browser", "separator", "voting-group"}));
    auto second = PostDetailWindowController::create(registry, commands, p, services);
    // The stored "voting-group" appears in the second window as its two buttons.
    EXPECT_EQ(shownItems(*second),
              (std::vector<QString>{"Open in Browser", "separator", "Upvote", "Downvote"}));
}

// A click on the header's picture in a post's own window opens the media preview with that
// picture, growing from where it was clicked, as the main window's detail pane does.
TEST_F(PostWindow, AClickOnTheHeadersPictureOpensThePreview) {
    serveTenRowsWithPlaceholder(ids("k", 3));
    auto p = post("t3_45xjdr", "A picture");
    // The picture's address carries its size in the query, and the preview's image is expected at
    // 800×600.
    const std::string picture = "https://images.tavrin.test/picture.jpg?w=800&h=600";
    p.setUrl(picture);
    store->save();
    auto controller = PostDetailWindowController::create(registry, commands, p, services);
    controller->showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->window()));
    PostDetailMediaImageView* image = nullptr;
    // Waits until the picture has loaded and has been laid out with a height, because a click on
    // an empty or unsized view would not hit it.
    ASSERT_TRUE(waitUntil([&] {
        image = controller->window()->findChild<PostDetailMediaImageView*>();
        return image && image->isVisible() && !image->image().isNull() && image->height() > 0;
    }));
    // Before the click, the registry holds only the post window's controller, so the preview must
    // be the second one.
    ASSERT_EQ(registry.controllers.size(), 1u);
    // The clicked frame is in global coordinates, because the preview's starting frame is worked
    // out against the screen's geometry.
    const QRect clickedFrame(image->mapToGlobal(QPoint(0, 0)), image->size());

    QTest::mouseClick(image, Qt::LeftButton, {}, image->rect().center());
    ASSERT_EQ(registry.controllers.size(), 2u);
    auto preview = std::dynamic_pointer_cast<MediaPreviewWindowController>(registry.controllers[1]);
    ASSERT_TRUE(preview);
    EXPECT_TRUE(preview->window()->isVisible());
    EXPECT_EQ(preview->window()->windowTitle(), "A picture") << "named after its post";
    // The starting frame is compared with the one MediaPreviewFrames computes from the primary
    // screen's available area and the clicked frame, not with fixed numbers.
    EXPECT_EQ(preview->initialFrame(),
              MediaPreviewFrames::initialFrame(
                  QGuiApplication::primaryScreen()->availableGeometry(), clickedFrame));
    ASSERT_TRUE(waitUntil([&] { return !preview->viewController()->image().isNull(); }));
    EXPECT_EQ(preview->viewController()->image().size(), QSize(800, 600));
    preview->close();
    // Closing the preview removes it from the registry, which leaves the post window alone.
    EXPECT_TRUE(waitUntil([&] { return registry.controllers.size() == 1u; }));
}

// Every damaged value falls back to the defaults: a missing key, a list with a name that doesn't
// exist, and a value that is not a list. The list with "vote-up" falls back too, although
// "vote-up" is an item of the window. In the last case, a repeated "space" is kept but a repeated
// "save" is dropped, giving space, space, save.
TEST(ToolbarConfigurationTest, DamagedSettingsFallBackToTheDefaults) {
    OwnSettings own;
    const ToolbarConfiguration configuration = ToolbarConfiguration::postDetailToolbar();
    const QStringList defaults{"voting-group", "flexible-space", "save", "share",
                               "open-in-browser"};
    QSettings settings;
    const std::vector<std::pair<QVariant, QStringList>> cases{
        {QVariant(), defaults},
        {QVariant(QStringList{"nonsense", "vote-up"}), defaults},
        {QVariant(42), defaults},
        {QVariant(QStringList{"space", "space", "save", "save"}),
         QStringList{"space", "space", "save"}},
    };
    for (const auto& [saved, expected] : cases) {
        // An invalid QVariant stands for a key that isn't there, so the key is removed instead of
        // being written.
        if (saved.isValid())
            settings.setValue("PostDetailToolbar", saved);
        else
            settings.remove("PostDetailToolbar");
        EXPECT_EQ(configuration.load(settings), expected) << saved.toString().toStdString();
    }
    // Removed at the end so that no damaged value outlives the test.
    settings.remove("PostDetailToolbar");
}

}  // namespace
