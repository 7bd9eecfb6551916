/*
 * Checks the hosted-video pane end to end: the poster stays until the user plays, playing makes a
 * QMediaPlayer with sound, reusing or resetting the view deletes the old player and picture
 * output, and an extractor that finds no stream falls back to a link card. VideoScrollTakeover is
 * tested both through wheel events sent to a VideoPlayerView inside a scroll area and directly,
 * feeding route() one event at a time and checking the route and the target it settles on.
 * Screenshots record the poster, the paused player and the fallback in both schemes.
 */
#include <gtest/gtest.h>

#include <QAudioOutput>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVideoWidget>
#include <QWheelEvent>

#include "Basalt/log/LogCapture.h"
#include "MediaTesting.h"
#include "Tavrin/ui/media/LinkView.h"
#include "Tavrin/ui/media/PostDetailMediaVideoView.h"
#include "Tavrin/ui/media/VideoPlayerView.h"
#include "VideoTesting.h"
#include "support/EventLoop.h"
#include "support/Screenshots.h"
#include "support/WheelEvents.h"

using namespace Tavrin;
using TestSupport::wheel;
using namespace std::chrono_literals;

namespace {

using namespace VideoTesting;

// The view shows the poster until the user plays: only then are the player and its picture
// output made, and the click plays the hosted playlist with its sound track. Offscreen there
// may be no sound device: with one taken to be there, the player's own account of the audio is
// what is checked, not what comes out of a speaker.
TEST_F(HostedVideo, PlaysOnlyWhenStartedAndReportsItsSound) {
    PostDetailMediaVideoView view;
    // With the sound check forced true, the player makes an audio output even where the test
    // machine has no sound device.
    view.videoPlayerView()->setAudioOutputCheck([] { return true; });
    view.resize(640, 500);
    view.show();
    view.setVideo(hostedVideo(clip->playlistUrl()));
    ASSERT_FALSE(view.showsFallback());
    VideoPlayerView* shown = view.videoPlayerView();
    EXPECT_EQ(shown->source(), clip->playlistUrl());
    EXPECT_TRUE(shown->playButton()->isEnabled());
    // Waits 300 ms to show that nothing plays unprompted; a player made in that time fails the
    // next check.
    TestSupport::spin(300ms);
    EXPECT_EQ(shown->player(), nullptr) << "started by itself";
    EXPECT_TRUE(shown->showsPoster());

    shown->playButton()->click();
    QMediaPlayer* player = shown->player();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->source(), clip->playlistUrl());
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return player->playbackState() == QMediaPlayer::PlayingState; }, 20s));
    // hasAudio is awaited on its own rather than checked alongside the playing state.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return player->hasAudio(); }, 20s));
    EXPECT_TRUE(player->hasVideo());
    EXPECT_GE(player->audioTracks().size(), 1);
    EXPECT_NE(player->audioOutput(), nullptr);
    EXPECT_FALSE(player->audioOutput()->isMuted());
    // A position past zero shows that frames actually advance; the error string is printed if they
    // never do.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return player->position() > 0; }, 20s))
        << player->errorString().toStdString();
    EXPECT_EQ(player->error(), QMediaPlayer::NoError) << player->errorString().toStdString();
    // The position slider's range is the clip's duration, in the milliseconds QMediaPlayer
    // reports.
    EXPECT_EQ(shown->positionSlider()->maximum(), player->duration());
    EXPECT_FALSE(shown->showsPoster());

    // The same button pauses.
    shown->playButton()->click();
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] { return player->playbackState() == QMediaPlayer::PausedState; }, 10s));
}

// A reused view stops the old video before the next one: the old player and its picture
// output are gone, and the next video waits for the user with nothing made.
TEST_F(HostedVideo, AReusedViewDropsTheOldPlayerAndWaitsForTheUser) {
    PostDetailMediaVideoView view;
    view.resize(640, 500);
    view.show();
    view.setVideo(hostedVideo(clip->playlistUrl()));
    view.videoPlayerView()->play();
    // QPointers watch the first player and picture output so the test can see them deleted, not
    // just detached.
    QPointer<QMediaPlayer> first = view.videoPlayerView()->player();
    QPointer<QVideoWidget> firstPicture = view.videoPlayerView()->videoWidget();
    ASSERT_TRUE(firstPicture);
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return first && first->playbackState() == QMediaPlayer::PlayingState; }, 20s));

    // Setting the same address again still counts as a new video: the old player and picture are
    // gone by the time setVideo returns, with no event loop run in between.
    view.setVideo(hostedVideo(clip->playlistUrl()));
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(firstPicture.isNull());
    EXPECT_EQ(view.videoPlayerView()->player(), nullptr);
    EXPECT_TRUE(view.videoPlayerView()->showsPoster());
    EXPECT_TRUE(view.findChildren<QVideoWidget*>().isEmpty());

    view.videoPlayerView()->play();
    QMediaPlayer* second = view.videoPlayerView()->player();
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return second->playbackState() == QMediaPlayer::PlayingState; }, 20s));

    // reset leaves no video at all, so the play button is disabled, unlike after setVideo, where
    // it waits for a click.
    view.reset();
    EXPECT_EQ(view.videoPlayerView()->player(), nullptr);
    EXPECT_EQ(view.videoPlayerView()->videoWidget(), nullptr);
    EXPECT_TRUE(view.findChildren<QVideoWidget*>().isEmpty());
    EXPECT_FALSE(view.videoPlayerView()->playButton()->isEnabled());
}

// When the extractor finds nothing playable, or fails, the post's own address is offered as
// a link, and the failure is logged once.
TEST(VideoFallback, NoPlayableAddressShowsTheLinkCard) {
    struct Case {
        const char* what;
        std::shared_ptr<FakeExtractor> extractor;
        std::string logged;
    };
    // Each case gives the extractor's outcome and the one exact log line it must produce: an empty
    // stream list, a URL with a space that fails to parse, and a failed extraction whose message
    // is carried into the log.
    const std::vector<Case> cases = {
        {"no streams", extractorFinding({}),
         "Failed to get hls url for video: youtubeNoPlayableUrl"},
        {"an address that does not parse", extractorFinding({{{"url", "http://exa mple/x"}}}),
         "Failed to get hls url for video: malformedUrl"},
        {"extraction failed",
         std::make_shared<FakeExtractor>(
             Basalt::Result<VideoInformation, YoutubeExtractionError>(Basalt::fail(
                 YoutubeExtractionError{YoutubeExtractionError::Kind::failed, "offline"}))),
         "Failed to get hls url for video: extraction failed: offline"},
    };
    for (const auto& c : cases) {
        Basalt::LogCapture capture;
        PostDetailMediaVideoView view;
        std::vector<QUrl> toldFallback;
        // Records each fallback notice; exactly one, with the post's watch address, is expected
        // per case.
        view.fellBackToLink = [&](const QUrl& url) { toldFallback.push_back(url); };
        view.resize(640, 500);
        view.show();
        view.setVideo(youtubeVideo(c.extractor));
        // The card can appear after setVideo returns, so it is awaited rather than checked at
        // once.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return view.showsFallback(); })) << c.what;
        EXPECT_TRUE(view.fallbackLinkView()->isVisible()) << c.what;
        EXPECT_EQ(view.fallbackLinkView()->url(), QUrl("https://www.youtube.com/watch?v=abc"))
            << c.what;
        EXPECT_EQ(view.videoPlayerView()->player(), nullptr) << c.what;
        EXPECT_EQ(toldFallback, std::vector<QUrl>{QUrl("https://www.youtube.com/watch?v=abc")})
            << c.what;
        EXPECT_EQ(capture.messages("app.tavrin.Tavrin.App"), std::vector<std::string>{c.logged})
            << c.what;
    }
}

// A YouTube video whose extractor finds a stream gets that stream, to play when the user
// plays; a later reuse leaves the fallback.
TEST(VideoFallback, AFoundStreamIsPlayedAndReuseLeavesTheFallback) {
    PostDetailMediaVideoView view;
    view.setVideo(youtubeVideo(extractorFinding({})));
    // The view first reaches the fallback, so the second setVideo has a fallback to leave.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return view.showsFallback(); }));

    view.setVideo(youtubeVideo(extractorFinding({{{"url", "https://cdn.example.test/v.m3u8"}}})));
    // The found stream is known once source() is non-empty; only then is the fallback expected to
    // be gone.
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return !view.videoPlayerView()->source().isEmpty(); }));
    EXPECT_FALSE(view.showsFallback());
    EXPECT_EQ(view.videoPlayerView()->source(), QUrl("https://cdn.example.test/v.m3u8"));
    EXPECT_TRUE(view.videoPlayerView()->showsPoster());
    EXPECT_EQ(view.videoPlayerView()->player(), nullptr) << "made only when played";
}

// Over the player a vertical wheel scrolls the list around it; a sideways trackpad swipe is
// the player's, to its end.
TEST(VideoScrolling, VerticalScrollingReachesTheListAndSidewaysSwipesStayWithThePlayer) {
    QScrollArea list;
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    // The player is owned by content through the layout, and content by the scroll area after
    // setWidget.
    auto* player = new VideoPlayerView;
    player->setMinimumHeight(300);
    layout->addWidget(player);
    // 2000 pixels of space below the player make the list scrollable, as the next assertion
    // requires.
    layout->addSpacing(2000);
    list.setWidget(content);
    list.setWidgetResizable(true);
    list.resize(500, 400);
    list.show();
    QScrollBar* listBar = list.verticalScrollBar();
    ASSERT_GT(listBar->maximum(), 0);

    // A wheel step with no scroll phase and only vertical movement must pass through the player to
    // the list.
    auto step = wheel(*player, {}, {0, -120}, Qt::NoScrollPhase);
    QApplication::sendEvent(player, &step);
    EXPECT_GT(listBar->value(), 0) << "a wheel step over the player moves the list";

    const int before = listBar->value();
    // A trackpad gesture begins with ScrollBegin; its first update moves only sideways, so the
    // player claims the whole gesture.
    auto begin = wheel(*player, {}, {}, Qt::ScrollBegin);
    QApplication::sendEvent(player, &begin);
    auto sideways = wheel(*player, {-30, 0}, {-240, 0}, Qt::ScrollUpdate);
    QApplication::sendEvent(player, &sideways);
    EXPECT_EQ(player->scrollTakeover().scrollTakeover(),
              VideoScrollTakeover::ScrollTarget::videoPlayer);
    // Later updates with vertical movement, and the momentum phase, stay with the player once it
    // has claimed the gesture, so the list must not move.
    auto drift = wheel(*player, {-4, -20}, {-32, -160}, Qt::ScrollUpdate);
    QApplication::sendEvent(player, &drift);
    auto momentum = wheel(*player, {0, -20}, {0, -160}, Qt::ScrollMomentum);
    QApplication::sendEvent(player, &momentum);
    EXPECT_EQ(listBar->value(), before) << "the swipe belongs to the player to its end";
    // The accumulated distance sums the first delta of each sideways-claimed event: -30 from the
    // first update, -4 from the drift and 0 from momentum give -34.
    EXPECT_DOUBLE_EQ(player->scrollTakeover().accumulatedScrollingDistanceX(), -34);
}

// The decisions of the player's scroll routing, event by event.
TEST(VideoScrolling, TakeoverIsDecidedByTheGesturesFirstMovement) {
    using Route = VideoScrollTakeover::Route;
    using Target = VideoScrollTakeover::ScrollTarget;
    // Each event is a scroll phase, whether the device is precise, its delta, and the route and
    // target expected straight after it.
    struct Event {
        Qt::ScrollPhase phase;
        bool precise;
        QPointF delta;
        Route route;
        Target state;
    };
    struct Case {
        const char* what;
        std::vector<Event> events;
    };
    // Together: the first precise update decides for the whole gesture, any vertical component
    // hands it to the list, an imprecise device in a gesture is passed through, and a phaseless
    // step goes by its own direction.
    const std::vector<Case> cases = {
        {"sideways trackpad swipe",
         {{Qt::ScrollBegin, true, {}, Route::player, Target::undecided},
          {Qt::ScrollUpdate, true, {5, 0}, Route::player, Target::videoPlayer},
          {Qt::ScrollUpdate, true, {5, 3}, Route::player, Target::videoPlayer},
          {Qt::ScrollEnd, true, {}, Route::player, Target::videoPlayer},
          {Qt::ScrollMomentum, true, {2, 0}, Route::player, Target::videoPlayer}}},
        {"trackpad swipe starting with any vertical movement",
         {{Qt::ScrollBegin, true, {}, Route::player, Target::undecided},
          {Qt::ScrollUpdate, true, {9, 1}, Route::enclosingView, Target::passthrough},
          {Qt::ScrollUpdate, true, {9, 0}, Route::enclosingView, Target::passthrough},
          {Qt::ScrollMomentum, true, {9, 0}, Route::enclosingView, Target::passthrough}}},
        {"an imprecise device is never taken over",
         {{Qt::ScrollBegin, false, {}, Route::player, Target::undecided},
          {Qt::ScrollUpdate, false, {15, 0}, Route::enclosingView, Target::passthrough}}},
        {"a vertical wheel after a sideways swipe reaches the list",
         {{Qt::ScrollBegin, true, {}, Route::player, Target::undecided},
          {Qt::ScrollUpdate, true, {5, 0}, Route::player, Target::videoPlayer},
          {Qt::ScrollEnd, true, {}, Route::player, Target::videoPlayer},
          {Qt::NoScrollPhase, false, {0, -15}, Route::enclosingView, Target::passthrough}}},
        {"a sideways wheel step scrubs",
         {{Qt::NoScrollPhase, false, {-15, 0}, Route::player, Target::videoPlayer}}},
    };
    // A fresh takeover for each case, since the decided target carries from one event to the next
    // within a case.
    for (const auto& c : cases) {
        VideoScrollTakeover takeover;
        for (std::size_t i = 0; i < c.events.size(); ++i) {
            const auto& e = c.events[i];
            // The index in the message names the event that went wrong.
            EXPECT_EQ(takeover.route(e.phase, e.precise, e.delta), e.route) << c.what << " #" << i;
            EXPECT_EQ(takeover.scrollTakeover(), e.state) << c.what << " #" << i;
        }
    }
}

// The video view in both schemes: the poster before the first play, the player with its
// controls once playing, and, below, the fallback card.
TEST_F(HostedVideo, Screenshots) {
    TestSupport::inLightAndDark([&](const QString& scheme, const QPalette&) {
        PostDetailMediaVideoView view;
        view.resize(640, 500);
        view.show();
        view.setVideo(hostedVideo(clip->playlistUrl()));
        // A solid 640 by 360 image gives the poster a fixed look for the capture.
        view.setPoster(MediaTesting::filledImage({640, 360}, QColor(0x3a, 0x7b, 0xc8)));
        TestSupport::saveScreenshot(view, "media-video-poster-" + scheme);

        // The volume is set before the first play, so the output it makes and the slider both show
        // it in the capture.
        view.videoPlayerView()->setVolume(0.6f);
        view.videoPlayerView()->play();
        QMediaPlayer* player = view.videoPlayerView()->player();
        // Plays past half a second and then pauses, so the capture shows a frame and a moved
        // position rather than the start.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return player->position() > 500; }, 20s));
        view.videoPlayerView()->togglePlayback();
        TestSupport::spin(200ms);
        TestSupport::saveScreenshot(view, "media-video-" + scheme);

        PostDetailMediaVideoView fallback;
        fallback.resize(640, 500);
        fallback.show();
        // An extractor that finds no streams sends this second view straight to the fallback card.
        fallback.setVideo(youtubeVideo(extractorFinding({})));
        ASSERT_TRUE(TestSupport::waitUntil([&] { return fallback.showsFallback(); }));
        TestSupport::saveScreenshot(fallback, "media-video-fallback-" + scheme);
    });
}

}  // namespace
