/*
 * Builds the post detail pane's streams from one post record. Text outputs pass a record stream
 * through styled, which pairs it with the current PostDetailStyles. The body text and the media
 * image both follow the content type stream: one renders Markdown for text posts, the other loads
 * the picture for image posts. webUrl joins the configured web origin with the post's permalink.
 */
#include "Tavrin/presentation/PostDetailViewModel.h"

#include "Tavrin/presentation/AppearanceServiceType.h"
#include "Tavrin/presentation/PostContentType.h"
#include "Tavrin/presentation/RecordStreams.h"
#include "Tavrin/sync/ImageServiceType.h"

namespace Tavrin {

using Basalt::Stream;

PostDetailStyles PostDetailStyles::of(double basePointSize, double adjustment) {
    // Sizes are relative to the base plus the adjustment: base 13 with adjustment 2 gives a title
    // of 20 points and subtitles of 14.
    const double base = basePointSize + adjustment;
    return {textStyle(base + 5, FontWeight::medium, ColorRole::controlText),
            textStyle(base - 1, FontWeight::regular, ColorRole::secondaryLabel),
            textStyle(base - 1, FontWeight::medium, ColorRole::secondaryLabel)};
}

QUrl webUrl(const QUrl& webOrigin, const std::string& permalink) {
    // An empty permalink leaves the origin as it is.
    if (permalink.empty()) return webOrigin;
    // Characters allowed in a path stay; "?", "#", "%", spaces and non-ASCII are encoded.
    QByteArray path = QUrl::toPercentEncoding(QString::fromStdString(permalink), "!$&'()*+,;=:@/");
    QByteArray origin = webOrigin.toEncoded();
    while (origin.endsWith('/')) origin.chop(1);
    // Joined by one slash: a permalink without its leading slash must not extend the host name.
    if (!path.startsWith('/')) path.prepend('/');
    const QUrl url = QUrl::fromEncoded(origin + path, QUrl::StrictMode);
    // Anything that does not parse, or parses to another host than the origin's, gives the origin
    // back instead.
    if (!url.isValid() || url.host() != webOrigin.host()) return webOrigin;
    return url;
}

PostDetailViewModel::PostDetailViewModel(RedditPost post,
                                         std::shared_ptr<ImageServiceType> imageService,
                                         std::shared_ptr<AppearanceServiceType> appearance,
                                         MarkdownCache markdown, QUrl webOrigin, PostTexts texts)
    : post_(std::move(post)),
      postId_(post_.id()),
      imageService_(std::move(imageService)),
      appearance_(std::move(appearance)),
      markdown_(std::move(markdown)),
      webOrigin_(std::move(webOrigin)),
      texts_(std::move(texts)) {}

Stream<PostDetailStyles> PostDetailViewModel::styles() const {
    // The base size is read once when the stream is built; only later changes to the adjustment
    // reach it.
    const double base = appearance_->systemFonts().basePointSize;
    return appearance_->postDetail().textSizeAdjustment.stream().map(
        [base](const double& adjustment) { return PostDetailStyles::of(base, adjustment); });
}

template <typename Source, typename Build>
Stream<StyledText> PostDetailViewModel::styled(Stream<Source> source, Build build) const {
    // Sends once both the source and the styles have a value, and again when either changes.
    return combineLatest(source, styles()).map([build](const auto& latest) {
        return build(latest.first, latest.second);
    });
}

Stream<StyledText> PostDetailViewModel::titleText() const {
    return styled(observeText(post_, "title"), [](const std::optional<std::string>& title,
                                                  const PostDetailStyles& styles) {
        // A missing title shows as an empty string.
        return StyledText(QString::fromStdString(title.value_or(std::string())), styles.title);
    });
}

Stream<StyledText> PostDetailViewModel::upvotesText() const {
    return styled(observeInteger(post_, "numberOfUpvotes"),
                  [](std::int64_t score, const PostDetailStyles& styles) {
                      return PostTexts::upvotes(score, styles.subtitle);
                  });
}

Stream<StyledText> PostDetailViewModel::commentsText() const {
    return styled(observeInteger(post_, "numberOfComments"),
                  [](std::int64_t count, const PostDetailStyles& styles) {
                      return PostTexts::comments(count, styles.subtitle);
                  });
}

Stream<StyledText> PostDetailViewModel::ageText() const {
    return styled(
        observeDate(post_, "timestamp"),
        [texts = texts_](std::optional<double> timestamp, const PostDetailStyles& styles) {
            return texts.ageWithIcon(timestamp, styles.subtitle);
        });
}

Stream<StyledText> PostDetailViewModel::attributionText() const {
    using Names = std::pair<std::optional<std::string>, std::optional<std::string>>;
    // Subreddit and author are combined into one pair so a single styled call builds the line from
    // both.
    auto names =
        combineLatest(observeText(post_, "subredditName"), observeText(post_, "authorName"));
    return styled(names, [](const Names& names, const PostDetailStyles& styles) {
        auto name = [](const std::optional<std::string>& text) {
            return QString::fromStdString(text.value_or(std::string()));
        };
        // Reads "in <subreddit> by <author>", with both names in the medium subtitle style.
        StyledText attribution(QStringLiteral("in "), styles.subtitle);
        attribution.append(StyledRun{name(names.first), styles.subtitleMedium, {}});
        attribution.append(StyledRun{QStringLiteral(" by "), styles.subtitle, {}});
        attribution.append(StyledRun{name(names.second), styles.subtitleMedium, {}});
        return attribution;
    });
}

Stream<ContentType> PostDetailViewModel::contentType() const {
    // Each call builds a new stream, so bodyText and mediaImage each keep their own observations.
    return Tavrin::contentType(post_);
}

Stream<StyledText> PostDetailViewModel::bodyText() const {
    // Non-text content maps to none, so the body then sends nothing new.
    auto markdownText = contentType().map([](const ContentType& type) -> std::optional<QString> {
        if (const auto* text = type.asText()) return QString::fromStdString(text->markdown);
        return std::nullopt;
    });
    auto body = combineLatest(markdownText, appearance_->postDetail().textSizeAdjustment.stream());
    return body.flatMapLatest(
        [cache = markdown_](const std::pair<std::optional<QString>, double>& latest) {
            if (!latest.first) return silentStream<StyledText>();
            // The adjustment goes to the renderer itself; flatMapLatest drops a pending rendering
            // when the text or size changes.
            return streamOf(cache.renderLater(*latest.first, latest.second));
        });
}

namespace {

// The picture at the address, a null image when it does not load.
Stream<QImage> loadImage(ImageServiceType& imageService, const QUrl& url) {
    // An invalid address gives a null image at once, without asking the service.
    if (!url.isValid()) return Stream<QImage>::just(QImage());
    const ImageSingle image = imageService.loadImage(url);
    return Stream<QImage>([image](Basalt::StreamEmitter<QImage> out) {
        // Success and failure both become a value, so a failed load shows a null image; the
        // ImageError itself is discarded.
        out.hold(image.subscribe([out](QImage loaded) { out.send(loaded); },
                                 [out](const ImageError&) { out.send(QImage()); }));
    });
}

}  // namespace

Stream<QImage> PostDetailViewModel::mediaImage() const {
    // The shared pointer is captured so the service outlives this model for as long as the stream
    // does.
    return contentType().flatMapLatest([images = imageService_](const ContentType& type) {
        if (const auto* image = type.asImage()) return loadImage(*images, image->url);
        return silentStream<QImage>();
    });
}

// None when the post has no readable preview address. Otherwise the address is read once, now, and
// later changes to it do not reach this stream.
std::optional<Stream<QImage>> PostDetailViewModel::linkPreviewImage() const {
    const auto address = readStoredAddress(post_.previewImageUrl());
    if (!address) return std::nullopt;
    return loadImage(*imageService_, *address);
}

QUrl PostDetailViewModel::webUrl() const {
    // The permalink is read at each call, so the address follows the record as it stands now.
    return Tavrin::webUrl(webOrigin_, post_.permalink());
}

}  // namespace Tavrin
