/*
 * Helpers for video UI tests. A fake YouTube extractor counts its calls and either answers with
 * fixed information or fails. Factory functions build view models for a hosted playlist or a
 * YouTube page, and another fills a stored post with hosted-video media. A test fixture creates
 * the HLS clip once per suite, and a recorder captures the URLs that would be sent to the browser.
 */
#pragma once

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QMediaPlayer>
#include <QObject>
#include <QUrl>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "HlsTestClip.h"
#include "Tavrin/presentation/VideoContentViewModel.h"
#include "Tavrin/presentation/YoutubeExtractorType.h"
#include "Tavrin/store/RedditRecords.h"
#include "Tavrin/sync/RedditPostMedia.h"

namespace VideoTesting {

using Tavrin::VideoContent;
using Tavrin::VideoContentViewModel;
using Tavrin::VideoInformation;
using Tavrin::YoutubeExtractionError;

// Answers every page with the information it is given, or with the error.
class FakeExtractor final : public Tavrin::YoutubeExtractorType {
public:
    // The same result is returned on every call, whatever URL is asked for.
    explicit FakeExtractor(Basalt::Result<VideoInformation, YoutubeExtractionError> answer)
        : answer_(std::move(answer)) {}

    Basalt::Single<VideoInformation, YoutubeExtractionError> extractInformation(
        const QUrl&) const override {
        // `calls` is mutable, so this const override can still count each request.
        ++calls;
        if (answer_.ok())
            return Basalt::Single<VideoInformation, YoutubeExtractionError>::just(answer_.value());
        return Basalt::Single<VideoInformation, YoutubeExtractionError>::failure(answer_.error());
    }
    std::optional<std::string> bestPlayableLink(
        const VideoInformation& information) const override {
        // Returns the "url" value of the first stream that has one, in the order of `streams`. It
        // returns nullopt when no stream has a "url" key or the list is empty.
        for (const auto& stream : information.streams) {
            const auto url = stream.find("url");
            if (url != stream.end()) return url->second;
        }
        return std::nullopt;
    }

    mutable int calls = 0;

private:
    Basalt::Result<VideoInformation, YoutubeExtractionError> answer_;
};

// Always a successful extractor whose information holds exactly these streams.
inline std::shared_ptr<FakeExtractor> extractorFinding(
    std::vector<VideoInformation::StreamEntry> streams) {
    return std::make_shared<FakeExtractor>(Basalt::Result<VideoInformation, YoutubeExtractionError>(
        VideoInformation{std::move(streams)}));
}

// The post's own address of every hosted video here: what "Open in Browser" opens.
inline const QUrl postAddress("https://v.redd.it/abc123");

// The extractor here has no streams. It gets the required argument, not anything the hosted path
// relies on.
inline VideoContentViewModel hostedVideo(const QUrl& playlist) {
    return VideoContentViewModel(
        VideoContent{VideoContent::RedditVideo{playlist, {640, 360}}, postAddress},
        extractorFinding({}));
}

// The same watch address serves as both the YouTube source and the post's address.
inline VideoContentViewModel youtubeVideo(std::shared_ptr<FakeExtractor> extractor) {
    return VideoContentViewModel(
        VideoContent{VideoContent::Youtube{QUrl("https://www.youtube.com/watch?v=abc")},
                     QUrl("https://www.youtube.com/watch?v=abc")},
        std::move(extractor));
}

// Makes the stored post a video the service hosts, streamed from the playlist; the caller saves.
inline void makeHostedVideoPost(Tavrin::RedditPost& post, const QUrl& playlist) {
    // The post's own URL is `postAddress`, which matches `hostedVideo`.
    post.setUrl(postAddress.toString(QUrl::FullyEncoded).toStdString());
    Threadwork::RedditVideo hosted;
    hosted.hls_url = Basalt::SafeURL(playlist.toString(QUrl::FullyEncoded));
    hosted.width = 640;
    hosted.height = 360;
    // The video is marked as fully transcoded, so the playlist counts as ready to stream.
    hosted.transcoding_status = Threadwork::TranscodingStatusTraits::Case::completed;
    Tavrin::setMedia(post, Tavrin::RedditPostMedia{Threadwork::Media{hosted}});
}

// Buffering counts as loaded because the media was already opened. Loading, NoMedia and
// InvalidMedia do not count.
inline bool loaded(const QMediaPlayer& player) {
    const auto status = player.mediaStatus();
    return status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia ||
           status == QMediaPlayer::BufferingMedia;
}

// The test suite's one clip, made once: making it takes a second.
class HostedVideo : public ::testing::Test {
protected:
    // A raw pointer lets the clip live across every test in the suite. Only the teardown deletes
    // it.
    static void SetUpTestSuite() { clip = new MediaTesting::HlsTestClip; }
    static void TearDownTestSuite() {
        delete clip;
        clip = nullptr;
    }
    void SetUp() override {
        // If the clip could not be built, each test fails here with the reason instead of running.
        ASSERT_TRUE(clip->problem().isEmpty()) << clip->problem().toStdString();
    }

    static inline MediaTesting::HlsTestClip* clip = nullptr;
};

// Receives the addresses the desktop would hand to the browser, while it lives.
class BrowserRecorder : public QObject {
    Q_OBJECT

public:
    BrowserRecorder() {
        // The handler is found by slot name, so `open` must stay a slot with a QUrl parameter.
        QDesktopServices::setUrlHandler("https", this, "open");
        QDesktopServices::setUrlHandler("http", this, "open");
    }
    ~BrowserRecorder() override {
        // Both schemes are unregistered so that later openings are not sent to this destroyed
        // object.
        QDesktopServices::unsetUrlHandler("https");
        QDesktopServices::unsetUrlHandler("http");
    }

    std::vector<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.push_back(url); }
};

}  // namespace VideoTesting
