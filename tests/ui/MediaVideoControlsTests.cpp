#include <gtest/gtest.h>

#include <QAudioOutput>
#include <QLabel>
#include <QMainWindow>
#include <QMediaPlayer>
#include <QPointer>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVideoWidget>

#include "DetailTesting.h"
#include "MediaTesting.h"
#include "Tavrin/ui/detail/PostDetailListView.h"
#include "Tavrin/ui/media/PostDetailMediaVideoView.h"
#include "Tavrin/ui/media/VideoPlayerView.h"
#include "Tavrin/ui/media/VideoPosterView.h"
#include "UnplayableMedia.h"
#include "VideoTesting.h"
#include "support/EventLoop.h"

using namespace Tavrin;
using namespace VideoTesting;
using namespace std::chrono_literals;
using TestSupport::waitUntil;

namespace {

class VideoControls : public HostedVideo {
protected:
    // The player in a window of its own, shown in front with the keyboard.
    void open(AudioOutputCheck audio = [] { return true; }) {
        window.resize(640, 420);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        view = new PostDetailMediaVideoView(&window);
        layout->addWidget(view);
        view->videoPlayerView()->setAudioOutputCheck(std::move(audio));
        view->setVideo(hostedVideo(clip->playlistUrl()));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // Offscreen, the picture output's own window takes the activation and the keyboard as it
    // shows (a desktop leaves them with the window around it): the window gets them back, and
    // a click on the control bar gives the player the keyboard again.
    void takeBackTheKeyboard() {
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QTest::mouseClick(player()->timeLabel(), Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), player()->stage());
    }
    VideoPlayerView* player() const { return view->videoPlayerView(); }
    void press(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }
    bool playing() const {
        return player()->player() &&
               player()->player()->playbackState() == QMediaPlayer::PlayingState;
    }

    QWidget window;
    PostDetailMediaVideoView* view = nullptr;
};

// Nothing heavy is made before the first play: a click on the poster makes the player and its
// picture output and plays, and the player takes the keyboard.
TEST_F(VideoControls, TheFirstPlayMakesThePlayerAndTheClickGivesItTheKeyboard) {
    open();
    EXPECT_TRUE(window.findChildren<QVideoWidget*>().isEmpty());
    EXPECT_TRUE(window.findChildren<QMediaPlayer*>().isEmpty());
    EXPECT_TRUE(player()->showsPoster());
    EXPECT_TRUE(player()->posterView()->isVisible());

    QTest::mouseClick(player()->posterView(), Qt::LeftButton, {},
                      player()->posterView()->playSignRect().center().toPoint());
    ASSERT_NE(player()->player(), nullptr);
    ASSERT_NE(player()->videoWidget(), nullptr);
    EXPECT_TRUE(player()->videoWidget()->isVisible());
    EXPECT_FALSE(player()->showsPoster());
    EXPECT_EQ(QApplication::focusWidget(), player()->stage());
    EXPECT_TRUE(waitUntil([&] { return playing(); }, 20s));
}

// With a sound device the player plays into it; without one the picture plays alone, and the
// sound controls say why they do nothing.
TEST_F(VideoControls, WithoutASoundDeviceThePicturePlaysWithoutSound) {
    struct Case {
        const char* what;
        bool device;
    };
    for (const Case c : {Case{"a sound device", true}, Case{"no sound device", false}}) {
        SCOPED_TRACE(c.what);
        PostDetailMediaVideoView shown;
        shown.resize(640, 420);
        shown.show();
        shown.videoPlayerView()->setAudioOutputCheck([&] { return c.device; });
        shown.setVideo(hostedVideo(clip->playlistUrl()));
        VideoPlayerView* video = shown.videoPlayerView();
        EXPECT_TRUE(video->muteButton()->isEnabled()) << "nothing known before the first play";
        video->play();
        QMediaPlayer* made = video->player();
        ASSERT_TRUE(waitUntil([&] { return made->position() > 0; }, 20s))
            << made->errorString().toStdString();
        EXPECT_EQ(made->error(), QMediaPlayer::NoError) << made->errorString().toStdString();
        EXPECT_FALSE(video->failure().has_value());
        EXPECT_TRUE(made->hasVideo());
        EXPECT_EQ(made->audioOutput() != nullptr, c.device);
        EXPECT_EQ(video->audioOutput() != nullptr, c.device);
        EXPECT_EQ(video->muteButton()->isEnabled(), c.device);
        EXPECT_EQ(video->volumeSlider()->isEnabled(), c.device);
        EXPECT_EQ(video->muteButton()->toolTip(),
                  c.device ? "Mute" : "No sound output: the video plays without sound");
    }
}

// The volume and mute chosen before the first play reach the sound output it makes, and
// later changes follow; the mute button shows which it is.
TEST_F(VideoControls, VolumeAndMuteReachTheSoundOutput) {
    open();
    const QImage soundIcon = player()->muteButton()->icon().pixmap(16).toImage();
    player()->volumeSlider()->setValue(40);
    EXPECT_FLOAT_EQ(player()->volume(), 0.4f);
    player()->muteButton()->click();
    EXPECT_TRUE(player()->isMuted());
    EXPECT_EQ(player()->muteButton()->toolTip(), "Unmute");
    EXPECT_NE(player()->muteButton()->icon().pixmap(16).toImage(), soundIcon);

    player()->play();
    QAudioOutput* output = player()->audioOutput();
    ASSERT_NE(output, nullptr);
    EXPECT_FLOAT_EQ(output->volume(), 0.4f);
    EXPECT_TRUE(output->isMuted());

    player()->muteButton()->click();
    EXPECT_FALSE(output->isMuted());
    EXPECT_EQ(player()->muteButton()->toolTip(), "Mute");
    EXPECT_EQ(player()->muteButton()->icon().pixmap(16).toImage(), soundIcon);
    player()->volumeSlider()->setValue(75);
    EXPECT_FLOAT_EQ(output->volume(), 0.75f);
}

// While the player has the keyboard: Space plays and pauses, Left and Right move five seconds
// (within the clip), F and a double-click on the picture toggle full screen, Escape leaves it.
TEST_F(VideoControls, KeysAndDoubleClickWhileThePlayerHasTheKeyboard) {
    open();
    // A click on the control bar's free space gives the player the keyboard without playing.
    QTest::mouseClick(player()->timeLabel(), Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), player()->stage());
    EXPECT_EQ(player()->player(), nullptr);

    press(Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return playing(); }, 20s));
    QMediaPlayer* made = player()->player();
    ASSERT_TRUE(waitUntil([&] { return made->position() > 300 && made->isSeekable(); }, 20s));
    takeBackTheKeyboard();
    press(Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return made->playbackState() == QMediaPlayer::PausedState; }, 10s));

    press(Qt::Key_Right);
    EXPECT_TRUE(waitUntil([&] { return made->position() >= made->duration() - 500; }, 10s))
        << made->position() << " of " << made->duration();
    press(Qt::Key_Left);
    EXPECT_TRUE(waitUntil([&] { return made->position() <= made->duration() - 4500; }, 10s))
        << made->position() << " of " << made->duration();

    press(Qt::Key_F);
    ASSERT_TRUE(player()->isFullScreen());
    EXPECT_TRUE(player()->stage()->isWindow());
    EXPECT_TRUE(player()->stage()->windowState() & Qt::WindowFullScreen);
    EXPECT_TRUE(player()->fullScreenNote()->isVisible());
    EXPECT_EQ(player()->fullScreenButton()->toolTip(), "Exit Full Screen");
    EXPECT_EQ(player()->stage()->focusWidget(), player()->stage());
    QTest::keyClick(player()->stage(), Qt::Key_Escape);
    EXPECT_FALSE(player()->isFullScreen());
    EXPECT_EQ(player()->stage()->parentWidget(), player());
    EXPECT_TRUE(player()->stage()->isVisible());
    EXPECT_FALSE(player()->fullScreenNote()->isVisible());
    EXPECT_EQ(player()->fullScreenButton()->toolTip(), "Full Screen");

    QTest::mouseDClick(player()->videoWidget(), Qt::LeftButton);
    EXPECT_TRUE(player()->isFullScreen());
    QTest::mouseDClick(player()->videoWidget(), Qt::LeftButton);
    EXPECT_FALSE(player()->isFullScreen());
    player()->fullScreenButton()->click();
    EXPECT_TRUE(player()->isFullScreen());
    // The post going away brings the picture back first.
    view->reset();
    EXPECT_FALSE(player()->isFullScreen());
    EXPECT_TRUE(window.findChildren<QVideoWidget*>().isEmpty());

    // A view let go while full screen takes its full-screen window with it.
    auto* doomed = new PostDetailMediaVideoView;
    doomed->setVideo(hostedVideo(clip->playlistUrl()));
    doomed->show();
    doomed->videoPlayerView()->play();
    doomed->videoPlayerView()->toggleFullScreen();
    QPointer<QWidget> stage = doomed->videoPlayerView()->stage();
    ASSERT_TRUE(stage->isWindow());
    delete doomed;
    EXPECT_TRUE(stage.isNull());
    EXPECT_FALSE(QApplication::topLevelWidgets().contains(stage.data()));
}

// A post with a hosted video, with replies: the thread's keys and the player's, side by side.
class ThreadWithVideo : public DetailTesting::DetailTest {
protected:
    void SetUp() override {
        auto video = post();
        makeHostedVideoPost(video, MediaTesting::refusedAddress("/clip.m3u8"));
        store->save();
        const std::string a = json.comment("a", 0, "t3_45xjdr", {json.comment("a1", 1, "t1_a")});
        service.on(
            "/comments/45xjdr",
            TestSupport::Reply::json(200, json.comments({a, json.comment("b", 0, "t3_45xjdr")})));
        controller = postView(video).release();
        window.setCentralWidget(controller);
        window.resize(700, 900);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        ASSERT_TRUE(waitUntil([&] { return controller->model().comments().rowCount() == 3; }, 10s));
        ASSERT_TRUE(waitUntil([&] { return videoPlayer() && videoPlayer()->isVisible(); }));
    }

    VideoPlayerView* videoPlayer() const { return controller->findChild<VideoPlayerView*>(); }
    PostDetailListView* list() const { return controller->listView(); }
    std::string current() { return shown(controller->model(), list()->currentIndex().row()); }
    void press(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }

    QMainWindow window;
    PostDetailViewController* controller = nullptr;
};

// With the thread focused, Space and the arrows keep their thread meanings and the video is
// left alone; with the player focused, the same keys are the player's and the thread stays.
TEST_F(ThreadWithVideo, TheKeysBelongToWhicheverHasTheKeyboard) {
    list()->setFocus();
    ASSERT_TRUE(list()->hasFocus());
    press(Qt::Key_Down);
    EXPECT_EQ(current(), "t1_a");
    press(Qt::Key_Left);
    EXPECT_TRUE(controller->model().isCollapsed(controller->model().commentRow(0)));
    press(Qt::Key_Right);
    EXPECT_FALSE(controller->model().isCollapsed(controller->model().commentRow(0)));
    press(Qt::Key_Space);
    EXPECT_EQ(videoPlayer()->player(), nullptr) << "the thread's Space does not play";

    QTest::mouseClick(videoPlayer()->timeLabel(), Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), videoPlayer()->stage());
    press(Qt::Key_Left);
    EXPECT_FALSE(controller->model().isCollapsed(controller->model().commentRow(0)))
        << "Left went to the player, not to the thread";
    EXPECT_EQ(current(), "t1_a");
    press(Qt::Key_Space);
    EXPECT_NE(videoPlayer()->player(), nullptr) << "Space plays";
}

}  // namespace
