/*
 * Tests the media preview window at two levels. First come the pure frame calculations in
 * MediaPreviewFrames, checked against a fixed 1600x1000 screen. Then the live window: each test
 * builds a MediaPreviewWindowController through PreviewWindow, whose controlled image service
 * records every load so the test can complete or fail it by hand. The controller is held only
 * weakly, so a test sees the window close when get() turns null. Gallery, video and screenshot
 * tests follow the same pattern, and the video and screenshot tests reuse hosted-clip and
 * light/dark helpers.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QMediaPlayer>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <cmath>

#include "MediaTesting.h"
#include "Tavrin/ui/media/ImageGalleryView.h"
#include "Tavrin/ui/media/MediaPreviewFrames.h"
#include "Tavrin/ui/media/MediaPreviewGalleryView.h"
#include "Tavrin/ui/media/MediaPreviewViewController.h"
#include "Tavrin/ui/media/MediaPreviewWindowController.h"
#include "Tavrin/ui/media/PostDetailMediaVideoView.h"
#include "Tavrin/ui/media/PreviewToolbar.h"
#include "Tavrin/ui/media/VideoPlayerView.h"
#include "Tavrin/ui/media/ZoomableImageView.h"
#include "UiTesting.h"
#include "VideoTesting.h"
#include "support/EventLoop.h"
#include "support/Screenshots.h"

using namespace Tavrin;
using MediaTesting::ControlledImageService;
using MediaTesting::filledImage;
namespace Frames = Tavrin::MediaPreviewFrames;

namespace {

// A fixed screen for the pure frame tests, so their expected rectangles do not depend on the
// machine's real display.
const QRect screen(0, 0, 1600, 1000);

TEST(MediaPreviewFrames, TheWindowOpensOverItsPictureOrInTheMiddle) {
    // With no picture rectangle the window is centred at the screen less 300 across and 200 down:
    // 1600-300=1300, 1000-200=800, at ((1600-1300)/2, (1000-800)/2) = (150, 100). The offset
    // screen shifts that by its origin to (250, 150), and a given picture rectangle is returned as
    // it is.
    EXPECT_EQ(Frames::initialFrame(screen, std::nullopt), QRect(150, 100, 1300, 800));
    EXPECT_EQ(Frames::initialFrame(QRect(100, 50, 1600, 1000), std::nullopt),
              QRect(250, 150, 1300, 800));
    EXPECT_EQ(Frames::initialFrame(screen, QRect(40, 60, 300, 200)), QRect(40, 60, 300, 200));
}

// A pinch grows the window from its lower left corner; it moves rather than cross the right
// or top edge, and never outgrows the visible area.
TEST(MediaPreviewFrames, APinchGrowsTheWindowWithinTheScreen) {
    // One row per pinch: the starting frame, the magnification passed in and the frame expected
    // back; what labels a failure.
    struct Case {
        const char* what;
        QRect initial;
        double magnification;
        QRect expected;
    };
    // Magnification m scales the size by 1+m with the bottom edge kept. For example, 400x300 at
    // 0.5 becomes 600x450, and bottom 800 less 450 gives y 350. At 1300,500 the 200x100 frame
    // doubles to 400x200 and would reach x 1700, so it moves to x 1200. At -0.5 it shrinks to
    // 200x150 with y 800-150=650.
    const std::vector<Case> cases = {
        {"as it started", {100, 500, 400, 300}, 0, {100, 500, 400, 300}},
        {"room to grow: up and right", {100, 500, 400, 300}, 0.5, {100, 350, 600, 450}},
        {"past the right edge: moves left", {1300, 500, 200, 100}, 1, {1200, 400, 400, 200}},
        {"past the top edge: moves down", {100, 100, 400, 300}, 1, {100, 0, 800, 600}},
        {"past both", {1400, 50, 150, 100}, 1, {1300, 0, 300, 200}},
        {"larger than the screen: the screen", {200, 200, 1000, 600}, 2, {0, 0, 1600, 1000}},
        {"shrinking below the start", {100, 500, 400, 300}, -0.5, {100, 650, 200, 150}},
    };
    // Streaming the case name makes a failing row say which case broke.
    for (const auto& c : cases)
        EXPECT_EQ(Frames::magnifiedFrame(c.initial, c.magnification, screen), c.expected) << c.what;
}

// Fitted to its picture, centred: a landscape picture at most the visible width less 300, a
// portrait one at most the visible height less 200, with the 30-point bar above.
TEST(MediaPreviewFrames, AWindowFittedToItsPicture) {
    struct Case {
        const char* what;
        QSizeF image;
        QSize expected;
    };
    // The limit depends on orientation. 4000x2000 is capped at 1600-300=1300 wide, giving 650
    // tall. 1000x2000 is capped at 1000-200=800 tall, giving 400 wide. A square 2000x2000 takes
    // the portrait cap and becomes 800x800. Small pictures keep their size, and each height gains
    // the 30-point bar.
    const std::vector<Case> cases = {
        {"landscape wider than the screen", {4000, 2000}, {1300, 650 + 30}},
        {"small landscape", {600, 300}, {600, 300 + 30}},
        {"portrait taller than the screen", {1000, 2000}, {400, 800 + 30}},
        {"small portrait", {300, 600}, {300, 600 + 30}},
        {"square counts as portrait", {2000, 2000}, {800, 800 + 30}},
    };
    for (const auto& c : cases) {
        const QRect frame = Frames::zoomedFrame(c.image, screen);
        EXPECT_EQ(frame.size(), c.expected) << c.what;
        // The fitted window is centred on the screen, whatever its size.
        EXPECT_EQ(frame.center(), screen.center()) << c.what;
    }
}

TEST(MediaPreviewFrames, FittingMagnificationStaysInRange) {
    // The result is clamped to [0.1, 3]. 1000x500 in 500x500 fits at 0.5. 100x100 in 500x400 would
    // fit at 4 and is capped at 3. A 100000-wide picture would need far less than 0.1 and is
    // raised to 0.1.
    EXPECT_DOUBLE_EQ(Frames::fitMagnification({1000, 500}, {500, 500}), 0.5);
    EXPECT_DOUBLE_EQ(Frames::fitMagnification({100, 100}, {500, 400}), 3.0);
    EXPECT_DOUBLE_EQ(Frames::fitMagnification({100000, 100}, {500, 400}), 0.1);
}

// The live window tests use the real primary screen's available area, because the controller
// places real windows there.
QRect visibleScreen() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// Opens one preview window for a test and gives access to its controller and to the image loads it
// started.
struct PreviewWindow {
    UiTesting::Registry registry;
    // Counts calls and keeps each started load with its URL and an emitter the test uses to
    // succeed or fail that load.
    std::shared_ptr<ControlledImageService> images = std::make_shared<ControlledImageService>();
    // Adapts the controlled service to the HasImageService interface the controller's Deps is
    // built from.
    struct Deps : HasImageService {
        std::shared_ptr<ImageServiceType> service;
        std::shared_ptr<ImageServiceType> imageService() const override { return service; }
    };
    // Weak, so once the window closes and its controller goes, get() returns null; tests detect
    // closing by that.
    std::weak_ptr<MediaPreviewWindowController> controller;

    // start is the frame to open over, if any; shouldZoom decides whether the window refits itself
    // to the loaded picture.
    PreviewWindow(ContentType content, std::optional<QRect> start = std::nullopt,
                  bool shouldZoom = true) {
        Deps deps;
        deps.service = images;
        controller = WindowController::make<MediaPreviewWindowController>(
            registry, std::move(content), start, shouldZoom,
            MediaPreviewWindowController::Deps(deps));
        // Shown at once, so loads have started and the window exists before the test body runs.
        controller.lock()->showWindow();
    }
    std::shared_ptr<MediaPreviewWindowController> get() const { return controller.lock(); }
    // The window's geometry can lag behind targetFrame while it moves, so tests wait on this
    // before comparing geometry.
    bool settled() const {
        auto c = get();
        return c && c->window()->geometry() == c->targetFrame();
    }
};

ContentType picturePost() {
    return ContentType::image(QUrl("https://i.example.test/picture.png"));
}

// Space and Escape close the window (and its controller goes); other keys do not.
TEST(MediaPreviewWindow, SpaceAndEscapeCloseIt) {
    // Each key gets a fresh window, because the first close destroys it.
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Escape}) {
        PreviewWindow preview(picturePost());
        auto* content = preview.get()->viewController();
        // A and Left are pressed first to show that other keys leave the window open.
        QTest::keyClick(content, Qt::Key_A);
        QTest::keyClick(content->scrollView(), Qt::Key_Left);
        ASSERT_NE(preview.get(), nullptr);
        EXPECT_TRUE(preview.get()->window()->isVisible());
        // Keys go to the view controller without any click first, so it must already hold the
        // focus.
        EXPECT_EQ(preview.get()->window()->focusWidget(), content) << "takes the keyboard";

        QTest::keyClick(content->scrollView(), key);
        // Closing is awaited rather than checked at once; the controller must also leave the
        // registry.
        EXPECT_TRUE(TestSupport::waitUntil([&] { return preview.get() == nullptr; })) << key;
        EXPECT_TRUE(preview.registry.controllers.empty());
    }
}

// The picture of an image post is loaded and fitted; text and video posts load no picture.
TEST(MediaPreviewWindow, OnlyImagePostsLoadAPicture) {
    {
        // Text and video posts start no image load at all, so calls stays 0.
        PreviewWindow preview(ContentType::text("words"));
        EXPECT_EQ(preview.images->calls, 0);
        EXPECT_TRUE(preview.get()->viewController()->image().isNull());
    }
    {
        PreviewWindow preview(ContentType::video(VideoContent{
            VideoContent::Youtube{QUrl("https://youtu.be/x")}, QUrl("https://youtu.be/x")}));
        EXPECT_EQ(preview.images->calls, 0);
    }
    {
        // Zooming is off, so a failure cannot change the frame. The test fails the one load and
        // checks that the window survives.
        PreviewWindow preview(picturePost(), std::nullopt, false);
        ASSERT_EQ(preview.images->started.size(), 1u);
        EXPECT_EQ(preview.images->started[0].url, QUrl("https://i.example.test/picture.png"));
        preview.images->started[0].emitter.fail(ImageError::invalid());
        // Gives the queued failure a moment to reach the controller before checking.
        TestSupport::spin(std::chrono::milliseconds(20));
        ASSERT_NE(preview.get(), nullptr) << "a failed load leaves the window open, empty";
        EXPECT_TRUE(preview.get()->viewController()->image().isNull());
    }
}

// A landscape picture wider than the screen fits the window at the visible width less 300,
// centred, and the picture is magnified to fit the window.
TEST(MediaPreviewWindow, ALargeLandscapePictureOpensAtTheVisibleWidthLess300) {
    // Zooming is on, so the small start rectangle gives way to a frame fitted to the picture.
    PreviewWindow preview(picturePost(), QRect(10, 10, 100, 80));
    const QRect visible = visibleScreen();
    const int across = visible.width() - 300;
    // A 2:1 picture four times wider than the cap. On a 1920-wide visible area, across is 1620,
    // the picture 6480x3240, and the window 1620 by 810+30.
    preview.images->started[0].emitter.succeed(filledImage({across * 4, across * 2}, Qt::red));
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return !preview.get()->viewController()->image().isNull(); }));
    const QRect target = preview.get()->targetFrame();
    EXPECT_EQ(target.width(), across);
    // lround, because an odd across gives a half-point height.
    EXPECT_EQ(target.height(), int(std::lround(across / 2.0)) + 30);
    EXPECT_EQ(target.center(), visible.center());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return preview.settled(); }));

    auto* content = preview.get()->viewController();
    TestSupport::spin(std::chrono::milliseconds(20));
    const QSize shown = content->imageView()->size();
    const QSize room = content->scrollView()->viewport()->size();
    // Fitting keeps the aspect ratio, so the picture fills the viewport in one dimension and stays
    // within it in the other.
    EXPECT_TRUE(shown.width() == room.width() || shown.height() == room.height())
        << shown.width() << "x" << shown.height() << " in " << room.width() << "x" << room.height();
    EXPECT_LE(shown.width(), room.width());
    EXPECT_LE(shown.height(), room.height());
}

// A window opened without zooming keeps its frame when the picture comes.
TEST(MediaPreviewWindow, WithoutZoomingTheWindowKeepsItsFrame) {
    // Without zooming the loaded 2000x1000 picture must leave both the target and the real
    // geometry at the start rectangle.
    PreviewWindow preview(picturePost(), QRect(40, 300, 240, 240), false);
    preview.images->started[0].emitter.succeed(filledImage({2000, 1000}, Qt::red));
    TestSupport::spin(std::chrono::milliseconds(50));
    EXPECT_EQ(preview.get()->targetFrame(), QRect(40, 300, 240, 240));
    EXPECT_EQ(preview.get()->window()->geometry(), QRect(40, 300, 240, 240));
}

// A pinch that would push the window past the right and top edges moves it instead.
TEST(MediaPreviewWindow, APinchPastTheEdgesMovesTheWindow) {
    const QRect visible = visibleScreen();
    // The right edge sits 11 points inside the visible area and the top 40 below it, so doubling
    // crosses both edges.
    const QRect start(visible.right() - 250, visible.top() + 40, 240, 240);
    PreviewWindow preview(ContentType::text(""), start, false);
    ASSERT_EQ(preview.get()->window()->geometry(), start);

    // Magnification 1 doubles the 240x240 frame to 480x480, which then moves left and down to stay
    // on screen.
    preview.get()->setMagnification(1);
    const QRect target = preview.get()->targetFrame();
    EXPECT_EQ(target.size(), QSize(480, 480));
    EXPECT_EQ(target.x() + target.width(), visible.x() + visible.width()) << "moved left";
    EXPECT_EQ(target.y(), visible.y()) << "moved down";
    ASSERT_TRUE(TestSupport::waitUntil([&] { return preview.settled(); }));
    EXPECT_EQ(preview.get()->window()->geometry(), target);
}

// Ctrl with the wheel and the + and - keys magnify within 0.1 and 3.
TEST(MediaPreviewWindow, ZoomStaysWithinItsRange) {
    // 400x330 is the 400x300 picture plus the 30-point bar, so the fitted magnification is known.
    PreviewWindow preview(picturePost(), QRect(100, 100, 400, 330), false);
    preview.images->started[0].emitter.succeed(filledImage({400, 300}, Qt::red));
    auto* content = preview.get()->viewController();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !content->image().isNull(); }));

    const double fitted = content->magnification();
    QTest::keyClick(content, Qt::Key_Plus);
    EXPECT_GT(content->magnification(), fitted);
    for (int i = 0; i < 20; ++i) QTest::keyClick(content, Qt::Key_Plus);
    // Twenty presses past the fit hit the upper cap of 3.
    EXPECT_DOUBLE_EQ(content->magnification(), 3.0);
    // At the cap the 400x300 picture is shown at 1200x900.
    EXPECT_EQ(content->imageView()->size(), QSize(1200, 900));
    // Thirty presses down hit the lower cap of 0.1.
    for (int i = 0; i < 30; ++i) QTest::keyClick(content, Qt::Key_Minus);
    EXPECT_DOUBLE_EQ(content->magnification(), 0.1);

    QWidget* viewport = content->scrollView()->viewport();
    const QPointF inside(10, 10);
    // One notch (120) upward with Ctrl held zooms in.
    QWheelEvent zoomIn(inside, viewport->mapToGlobal(inside), {}, {0, 120}, Qt::NoButton,
                       Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &zoomIn);
    EXPECT_GT(content->magnification(), 0.1);
    const double zoomed = content->magnification();
    QWheelEvent plain(inside, viewport->mapToGlobal(inside), {}, {0, 120}, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // The same notch without Ctrl must scroll and leave the magnification unchanged.
    QApplication::sendEvent(viewport, &plain);
    EXPECT_DOUBLE_EQ(content->magnification(), zoomed) << "a plain wheel scrolls";
}

// The close button closes; the toolbar is 30 points tall.
TEST(MediaPreviewWindow, TheCloseButtonClosesIt) {
    PreviewWindow preview(picturePost());
    // The toolbar's 30 points are what the fitted frames add to the picture height.
    EXPECT_EQ(preview.get()->viewController()->toolbarView()->height(), 30);
    preview.get()->viewController()->closeButton()->click();
    EXPECT_TRUE(TestSupport::waitUntil([&] { return preview.get() == nullptr; }));
}

// Distinct URLs per page, so tests can match each started load to its page.
std::vector<QUrl> galleryPictures(int count) {
    std::vector<QUrl> urls;
    for (int i = 0; i < count; ++i)
        urls.push_back(QUrl(QString("https://i.example.test/page-%1.png").arg(i)));
    return urls;
}

// A gallery shows one picture at a time with its page: Left and Right (and the bar's arrows)
// page within it, Space and Escape still close the window, and the first picture fits the
// window to it.
TEST(MediaPreviewGallery, OnePictureAtATimeWithItsPage) {
    // A gallery starts loading all its pictures at once, in page order.
    PreviewWindow preview(ContentType::gallery(galleryPictures(5)), QRect(10, 10, 70, 70));
    auto* content = preview.get()->viewController();
    MediaPreviewGalleryView* gallery = content->galleryView();
    ASSERT_NE(gallery, nullptr);
    // A gallery shows pages instead of the single-picture scroll view.
    EXPECT_FALSE(content->scrollView()->isVisible());
    ASSERT_EQ(preview.images->started.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(preview.images->started[std::size_t(i)].url, galleryPictures(5)[std::size_t(i)]);
    ASSERT_EQ(gallery->pageCount(), 5);
    EXPECT_EQ(gallery->currentPage(), 0);
    EXPECT_TRUE(gallery->pageIndicator()->isVisible());
    EXPECT_EQ(gallery->pageIndicator()->text(), "1 / 5");
    EXPECT_FALSE(content->previousPageButton()->isEnabled());
    EXPECT_TRUE(content->nextPageButton()->isEnabled());
    EXPECT_TRUE(gallery->page(0)->isVisible());
    EXPECT_FALSE(gallery->page(1)->isVisible());

    const QRect before = preview.get()->targetFrame();
    // The second picture arrives first and must not refit the window.
    preview.images->started[1].emitter.succeed(filledImage({300, 600}, Qt::blue));
    TestSupport::spin(std::chrono::milliseconds(20));
    EXPECT_EQ(preview.get()->targetFrame(), before) << "only the first picture fits the window";
    // Only the first page's picture decides the fitted frame.
    preview.images->started[0].emitter.succeed(filledImage({1600, 900}, Qt::red));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return preview.get()->targetFrame() != before; }));
    EXPECT_EQ(preview.get()->targetFrame(),
              Frames::zoomedFrame(QSizeF(1600, 900), visibleScreen()));

    // Right moves to page 1, whose blue picture has already loaded.
    QTest::keyClick(content, Qt::Key_Right);
    EXPECT_EQ(gallery->currentPage(), 1);
    EXPECT_EQ(gallery->pageIndicator()->text(), "2 / 5");
    EXPECT_TRUE(gallery->page(1)->isVisible());
    EXPECT_EQ(gallery->page(1)->image().pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_TRUE(content->previousPageButton()->isEnabled());
    QTest::keyClick(content, Qt::Key_Left);
    // Two Left presses from page 1 stop at page 0.
    QTest::keyClick(content, Qt::Key_Left);
    EXPECT_EQ(gallery->currentPage(), 0) << "no page before the first";
    // Six clicks from page 0 stop at the last page, 4.
    for (int i = 0; i < 6; ++i) content->nextPageButton()->click();
    EXPECT_EQ(gallery->currentPage(), 4) << "no page after the last";
    EXPECT_EQ(gallery->pageIndicator()->text(), "5 / 5");
    EXPECT_FALSE(content->nextPageButton()->isEnabled());
    // Page 4's load was never completed, so it still shows a placeholder.
    EXPECT_TRUE(gallery->page(4)->showsPlaceholder());
    content->previousPageButton()->click();
    EXPECT_EQ(gallery->pageIndicator()->text(), "4 / 5");

    QTest::keyClick(content, Qt::Key_Space);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return preview.get() == nullptr; }));
}

// A gallery of one picture has no pages to go to: no indicator, no arrows.
TEST(MediaPreviewGallery, AGalleryOfOneHasNoPaging) {
    // With one page, paging controls are hidden and Right does nothing.
    PreviewWindow preview(ContentType::gallery(galleryPictures(1)));
    auto* content = preview.get()->viewController();
    EXPECT_FALSE(content->galleryView()->pageIndicator()->isVisible());
    EXPECT_FALSE(content->previousPageButton()->isVisible());
    EXPECT_FALSE(content->nextPageButton()->isVisible());
    QTest::keyClick(content, Qt::Key_Right);
    EXPECT_EQ(content->galleryView()->currentPage(), 0);
}

// The gallery on its second page, in both schemes.
TEST(MediaPreviewGallery, Screenshots) {
    // Runs once per colour scheme with a fresh window, naming each screenshot after its scheme.
    TestSupport::inLightAndDark([](const QString& scheme, const QPalette&) {
        PreviewWindow preview(ContentType::gallery(galleryPictures(5)), QRect(100, 100, 560, 400),
                              false);
        // Only the first two pages load; the shot is of page 2, with its picture in place.
        preview.images->started[0].emitter.succeed(
            filledImage({600, 400}, QColor(0xf5, 0x8f, 0x0a)));
        preview.images->started[1].emitter.succeed(
            filledImage({400, 600}, QColor(0x2e, 0x8b, 0x57)));
        auto* content = preview.get()->viewController();
        QTest::keyClick(content, Qt::Key_Right);
        ASSERT_EQ(content->galleryView()->pageIndicator()->text(), "2 / 5");
        // Lets the page switch paint before the window is captured.
        TestSupport::spin(std::chrono::milliseconds(50));
        TestSupport::saveScreenshot(*preview.get()->window(), "media-preview-gallery-" + scheme);
    });
}

// A video post previewed: the window fits the video's frame at once, the player has the
// keyboard (Space plays and pauses, the arrows seek, F toggles full screen and Escape leaves
// it), and Escape closes the window once out of full screen.
class PreviewVideo : public VideoTesting::HostedVideo {};

TEST_F(PreviewVideo, ThePlayerHasTheKeyboard) {
    // A hosted clip stands in for the post's video. Its target frame is known before anything
    // loads, and no image service call is made.
    const VideoContent video{VideoContent::RedditVideo{clip->playlistUrl(), {640, 360}},
                             VideoTesting::postAddress};
    PreviewWindow preview(ContentType::video(video), QRect(10, 10, 70, 70));
    EXPECT_EQ(preview.get()->targetFrame(), Frames::zoomedFrame({640, 400}, visibleScreen()));
    EXPECT_EQ(preview.images->calls, 0);
    ASSERT_TRUE(QTest::qWaitForWindowActive(preview.get()->window()));
    auto* content = preview.get()->viewController();
    ASSERT_NE(content->videoView(), nullptr);
    VideoPlayerView* player = content->videoView()->videoPlayerView();
    // Before playback starts, the player shows a poster.
    EXPECT_TRUE(player->showsPoster());
    ASSERT_EQ(QApplication::focusWidget(), player->stage());
    auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };

    // Space starts playback, which creates the media player.
    press(Qt::Key_Space);
    ASSERT_NE(player->player(), nullptr);
    QMediaPlayer* made = player->player();
    // Waits until playback has advanced and seeking is possible, so the later Right press can
    // seek.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return made->position() > 300 && made->isSeekable(); },
                                       std::chrono::seconds(20)));
    // Offscreen, the picture output's own window takes the activation and the keyboard as it
    // shows (a desktop leaves them with the window around it): the window gets them back, and
    // a click on the control bar gives the player the keyboard again.
    preview.get()->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(preview.get()->window()));
    QTest::mouseClick(player->timeLabel(), Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), player->stage());
    // The second Space pauses rather than closing the window.
    press(Qt::Key_Space);
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return made->playbackState() == QMediaPlayer::PausedState; },
                               std::chrono::seconds(10)));
    ASSERT_NE(preview.get(), nullptr) << "Space did not close the window";
    // Right seeks forward while paused, so the position reaches at least 4000 ms.
    press(Qt::Key_Right);
    EXPECT_TRUE(
        TestSupport::waitUntil([&] { return made->position() >= 4000; }, std::chrono::seconds(10)));

    // F toggles the player into full screen.
    press(Qt::Key_F);
    EXPECT_TRUE(player->isFullScreen());
    // Sent to the player: offscreen, its picture's window takes the activation again as it
    // moves between windows.
    QTest::keyClick(player->stage(), Qt::Key_Escape);
    EXPECT_FALSE(player->isFullScreen());
    ASSERT_NE(preview.get(), nullptr) << "the first Escape only leaves full screen";
    // Out of full screen, Escape closes the window.
    QTest::keyClick(player->stage(), Qt::Key_Escape);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return preview.get() == nullptr; }));
}

TEST(MediaPreviewWindow, Screenshots) {
    TestSupport::inLightAndDark([](const QString& scheme, const QPalette&) {
        // Zooming is off, so the shot keeps the 500x360 start frame around the 600x400 picture.
        PreviewWindow preview(picturePost(), QRect(100, 100, 500, 360), false);
        QImage picture = filledImage({600, 400}, QColor(0xf5, 0x8f, 0x0a));
        preview.images->started[0].emitter.succeed(picture);
        auto* content = preview.get()->viewController();
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !content->image().isNull(); }));
        TestSupport::spin(std::chrono::milliseconds(300));  // lets the fade-in finish
        TestSupport::saveScreenshot(*preview.get()->window(), "media-preview-" + scheme);
    });
}

}  // namespace
