/*
 * Drives the video player into each kind of playback failure and checks what a person sees: the
 * error card with its headline, reason and Open in Browser button, the single log line, and the
 * way back to playing. A fake HTTP service serves broken files and a missing playlist, while a
 * refused address gives a connection failure. Each case plays through PostDetailMediaVideoView,
 * then waits up to thirty seconds for VideoPlayerView to report a failure. The same card is
 * checked in a standalone view, in a media preview window built by RefusedVideoPreview and in a
 * post's own window, and screenshots capture it in both colour schemes.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QMediaPlayer>
#include <QPushButton>
#include <QTest>
#include <QVideoWidget>

#include "DetailTesting.h"
#include "MediaTesting.h"
#include "Tavrin/ui/detail/PostDetailWindowController.h"
#include "Tavrin/ui/media/MediaPreviewViewController.h"
#include "Tavrin/ui/media/MediaPreviewWindowController.h"
#include "Tavrin/ui/media/PostDetailMediaVideoView.h"
#include "Tavrin/ui/media/VideoErrorView.h"
#include "Tavrin/ui/media/VideoPlayerView.h"
#include "UiTesting.h"
#include "UnplayableMedia.h"
#include "VideoTesting.h"
#include "support/CountedCommands.h"
#include "support/EventLoop.h"
#include "support/FakeService.h"
#include "support/Screenshots.h"

using namespace Tavrin;
using namespace VideoTesting;
using namespace std::chrono_literals;
using TestSupport::Reply;
using TestSupport::waitUntil;

namespace {

// Stream failure reasons begin with this text and go on with the stream's own message; the first
// test requires more than two characters beyond it, so a missing message fails.
const QString streamFailedStart = QStringLiteral("The video stream failed: ");

// What a person sees over a video that cannot play.
void expectFailureShown(const VideoPlayerView& player, const std::string& what) {
    // Labels every failed expectation below with the caller's case name, since one helper serves
    // several tests.
    SCOPED_TRACE(what);
    // ASSERT returns from this helper only, not from the calling test; the checks after it read
    // failure() and must not run on an empty optional.
    ASSERT_TRUE(player.failure().has_value());
    const VideoErrorView* card = player.errorView();
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(card->headlineLabel()->text(), "This video can't be played here.");
    EXPECT_EQ(card->reasonLabel()->text(), player.failure()->reason());
    EXPECT_TRUE(card->openInBrowserButton()->isVisible());
    EXPECT_EQ(card->openInBrowserButton()->text(), "Open in Browser");
    // The picture output may not exist at all, so a null videoWidget counts as hidden; only a
    // visible output fails this check.
    EXPECT_FALSE(player.videoWidget() && player.videoWidget()->isVisible())
        << "the black picture is not what shows";
    EXPECT_FALSE(player.showsPoster());
}

// Builds a LinkOpener over a LinkPolicy based at the site's web address, for the standalone views
// to open links with.
LinkOpener webLinks() {
    return LinkOpener(LinkPolicy(QUrl("https://www.reddit.com")));
}

// A preview window of a hosted video whose address refuses the connection.
struct RefusedVideoPreview {
    // Meets the preview controller's image-service dependency with a ControlledImageService, so
    // the preview window takes its images from the test-controlled service.
    struct Deps : HasImageService {
        std::shared_ptr<ImageServiceType> service =
            std::make_shared<MediaTesting::ControlledImageService>();
        std::shared_ptr<ImageServiceType> imageService() const override { return service; }
    };

    RefusedVideoPreview() {
        const VideoContent video{
            VideoContent::RedditVideo{MediaTesting::refusedAddress("/clip.m3u8"), {640, 360}},
            postAddress};
        // Only a weak pointer is kept, so InThePreviewWindow can tell that the window has closed
        // when it expires.
        controller = WindowController::make<MediaPreviewWindowController>(
            registry, ContentType::video(video), std::nullopt, true,
            MediaPreviewWindowController::Deps(Deps{}));
        // lock() is taken for each use and never stored, so holding this struct does not keep the
        // controller alive.
        controller.lock()->showWindow();
    }
    // Walks from the controller to the player on each call; it dereferences the locked pointer, so
    // it may only be called while the window is open.
    VideoPlayerView* player() const {
        return controller.lock()->viewController()->videoView()->videoPlayerView();
    }

    UiTesting::Registry registry;
    std::weak_ptr<MediaPreviewWindowController> controller;
};

class VideoFailure : public ::testing::Test {
protected:
    // Builds an address on the fake service by appending path to its base URL as text.
    QUrl served(const QString& path) const {
        return QUrl(QString::fromStdString(service.baseUrl()) + path);
    }
    // A 200 reply carrying the given Content-Type and body, both moved in.
    static Reply file(QByteArray type, QByteArray body) {
        return Reply{200, {{"Content-Type", std::move(type)}}, std::move(body)};
    }

    // gtest makes a new fixture for each test, so routes set with on() in one test never reach
    // another.
    TestSupport::FakeService service;
};

// Each way a video fails to play shows the reason in plain words over the pane, and "Open in
// Browser" opens the post's own address through the program's link opener.
TEST_F(VideoFailure, TheReasonIsShownWithTheWayToTheBrowser) {
    // The builder reports trouble through problem; the test stops unless it stays empty.
    QString problem;
    const QByteArray unknownCodec = MediaTesting::matroskaOfAnUnknownCodec(&problem);
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    service.on("/video/unknown-codec.mkv", file("video/x-matroska", unknownCodec));
    service.on("/video/not-a-video.mp4", file("video/mp4", MediaTesting::bytesThatAreNoVideo()));
    // A 404 for the playlist is expected to count as a stream failure, not a format one, as the
    // case table below records.
    service.on("/video/missing.m3u8", Reply{404, {{"Content-Type", "text/plain"}}, "Not Found"});

    using Kind = VideoPlaybackFailure::Kind;
    struct Case {
        const char* what;
        QUrl address;
        Kind kind;
    };
    // Decoding problems are expected as unsupportedFormat; a missing playlist and a refused
    // connection, where the stream never arrives, as streamFailed.
    const std::vector<Case> cases = {
        {"a codec nothing here decodes", served("/video/unknown-codec.mkv"),
         Kind::unsupportedFormat},
        {"bytes that are no video", served("/video/not-a-video.mp4"), Kind::unsupportedFormat},
        {"a playlist the host does not have", served("/video/missing.m3u8"), Kind::streamFailed},
        {"an address that refuses the connection", MediaTesting::refusedAddress("/clip.m3u8"),
         Kind::streamFailed},
    };
    // Every case builds a fresh view, browser recorder and log capture, so opened links and log
    // lines from one case cannot leak into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BrowserRecorder browser;
        Basalt::LogCapture capture;
        PostDetailMediaVideoView view;
        view.setLinkOpener(webLinks());
        view.resize(640, 420);
        view.show();
        view.setVideo(hostedVideo(c.address));
        // setVideo only prepares the source; play() is what makes the player, so without it no
        // failure would ever come.
        view.videoPlayerView()->play();
        const VideoPlayerView& player = *view.videoPlayerView();
        // Thirty seconds covers a refused connection or a stalled stream; on timeout the message
        // prints the media status, or -1 while no player exists.
        ASSERT_TRUE(waitUntil([&] { return player.failure().has_value(); }, 30s))
            << "media status " << (player.player() ? player.player()->mediaStatus() : -1);
        expectFailureShown(player, c.what);
        EXPECT_EQ(player.failure()->kind, c.kind) << player.failure()->detail.toStdString();
        const QString reason = player.errorView()->reasonLabel()->text();
        // Format failures have one fixed sentence; stream failures carry the stream's own words
        // after the common start.
        if (c.kind == Kind::unsupportedFormat) {
            EXPECT_EQ(reason, "The video format isn't supported on this system.");
        } else {
            EXPECT_TRUE(reason.startsWith(streamFailedStart)) << reason.toStdString();
            EXPECT_GT(reason.size(), streamFailedStart.size() + 2) << "the stream's own words";
        }
        // Exactly one log line per failure, carrying the same reason text that the card shows.
        EXPECT_EQ(capture.messages("app.tavrin.Tavrin.App"),
                  std::vector<std::string>{"Video could not be played: " + reason.toStdString()});
        // After a failure the play button offers Play rather than Pause, so pressing it starts a
        // new attempt.
        EXPECT_EQ(player.playButton()->toolTip(), "Play") << "playing again tries anew";

        QTest::mouseClick(player.errorView()->openInBrowserButton(), Qt::LeftButton);
        // The card opens the post's address, not the video's own address, whichever case failed.
        EXPECT_EQ(browser.opened, std::vector<QUrl>{postAddress});
    }
}

// Playing again after a failure starts from a new player, and fails the same way again.
TEST_F(VideoFailure, PlayingAgainTriesWithANewPlayer) {
    PostDetailMediaVideoView view;
    view.resize(640, 420);
    view.show();
    view.setVideo(hostedVideo(MediaTesting::refusedAddress("/clip.m3u8")));
    view.videoPlayerView()->play();
    ASSERT_TRUE(waitUntil([&] { return view.videoPlayerView()->failure().has_value(); }, 30s));
    // QPointer turns null when the old QMediaPlayer is deleted, which is how the test sees that
    // playing again drops it.
    QPointer<QMediaPlayer> first = view.videoPlayerView()->player();

    // Clicking Play after a failure must delete the first player at once and clear the failure
    // before the new attempt reports its own.
    view.videoPlayerView()->playButton()->click();
    EXPECT_TRUE(first.isNull());
    EXPECT_FALSE(view.videoPlayerView()->failure().has_value());
    ASSERT_TRUE(waitUntil([&] { return view.videoPlayerView()->failure().has_value(); }, 30s));
    expectFailureShown(*view.videoPlayerView(), "the second try");
}

// In the media preview window: the failure shows there, Space (the player has the keyboard)
// tries again, and Escape still closes the window.
TEST_F(VideoFailure, InThePreviewWindow) {
    BrowserRecorder browser;
    RefusedVideoPreview preview;
    // The preview window must become active and its player's stage must hold the keyboard from the
    // start, with nothing clicked.
    ASSERT_TRUE(QTest::qWaitForWindowActive(preview.controller.lock()->window()));
    PostDetailMediaVideoView* view = preview.controller.lock()->viewController()->videoView();
    ASSERT_NE(view, nullptr);
    VideoPlayerView* player = view->videoPlayerView();
    ASSERT_EQ(QApplication::focusWidget(), player->stage());

    QTest::keyClick(player->stage(), Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return player->failure().has_value(); }, 30s));
    expectFailureShown(*player, "in the preview window");
    EXPECT_EQ(player->failure()->kind, VideoPlaybackFailure::Kind::streamFailed);
    QTest::mouseClick(player->errorView()->openInBrowserButton(), Qt::LeftButton);
    EXPECT_EQ(browser.opened, std::vector<QUrl>{postAddress});

    // Focus goes back to the stage before Escape, so the key is tested from the player and not
    // from the card's button.
    player->stage()->setFocus();
    QTest::keyClick(player->stage(), Qt::Key_Escape);
    // The weak pointer expiring shows that the controller was let go when the window closed, not
    // merely hidden.
    EXPECT_TRUE(waitUntil([&] { return preview.controller.expired(); }));
}

// In a post's own window, where the header holds the video.
class PostWindowVideoFailure : public DetailTesting::DetailTest {
protected:
    UiTesting::Registry registry;
    TestSupport::CountedCommands commands;
};

TEST_F(PostWindowVideoFailure, TheHeadersVideoSaysWhy) {
    // Serves comment rows for the post window to load alongside its header video.
    serveTenRowsWithPlaceholder(ids("k", 3));
    BrowserRecorder browser;
    auto video = post("t3_45xjdr", "A clip");
    makeHostedVideoPost(video, MediaTesting::refusedAddress("/clip.m3u8"));
    store->save();
    auto controller = PostDetailWindowController::create(registry, commands, video, services);
    controller->showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->window()));
    VideoPlayerView* player = nullptr;
    // The header's player appears only once the post loads, so it is looked up on each poll until
    // it exists and is visible.
    ASSERT_TRUE(waitUntil([&] {
        player = controller->window()->findChild<VideoPlayerView*>();
        return player && player->isVisible();
    }));
    EXPECT_TRUE(player->showsPoster());

    // Here the click lands at the poster's centre rather than on its play sign, and it still
    // plays.
    QTest::mouseClick(player->posterView(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return player->failure().has_value(); }, 30s));
    expectFailureShown(*player, "in the post window");
    QTest::mouseClick(player->errorView()->openInBrowserButton(), Qt::LeftButton);
    EXPECT_EQ(browser.opened, std::vector<QUrl>{postAddress});
}

// The failure card over the pane, in both schemes.
TEST_F(VideoFailure, Screenshots) {
    // Runs the body once for the light scheme and once for the dark, with scheme naming the saved
    // files.
    TestSupport::inLightAndDark([&](const QString& scheme, const QPalette&) {
        PostDetailMediaVideoView view;
        view.setLinkOpener(webLinks());
        view.resize(640, 420);
        view.show();
        view.setVideo(hostedVideo(MediaTesting::refusedAddress("/clip.m3u8")));
        view.videoPlayerView()->play();
        ASSERT_TRUE(waitUntil([&] { return view.videoPlayerView()->failure().has_value(); }, 30s));
        // A short spin lets the card lay out and paint before the capture.
        TestSupport::spin(100ms);
        TestSupport::saveScreenshot(view, "media-video-error-" + scheme);

        RefusedVideoPreview preview;
        preview.player()->play();
        ASSERT_TRUE(waitUntil([&] { return preview.player()->failure().has_value(); }, 30s));
        TestSupport::spin(100ms);
        TestSupport::saveScreenshot(*preview.controller.lock()->window(),
                                    "media-preview-video-error-" + scheme);
    });
}

}  // namespace
