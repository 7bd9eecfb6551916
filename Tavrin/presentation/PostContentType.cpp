/*
 * Decides what a post's body shows and keeps that decision current. currentContentType checks in
 * order: non-empty self text, gallery items, a readable stored address (otherwise an error text),
 * a self hint, and then the address's kind from classifyLinkUrl. For Reddit-video and YouTube
 * addresses, the stored media record decides whether the result is a video or stays a link.
 * contentType wraps this in a stream that observes the post's relevant attributes, recomputes on
 * each change and drops results equal to the last one sent.
 */
#include "Tavrin/presentation/PostContentType.h"

#include <algorithm>

#include "Tavrin/sync/LinkUrlKind.h"
#include "Tavrin/sync/RedditPostMedia.h"

namespace Tavrin {
namespace {

// What the post's body shows when the record lacks the address every post has.
constexpr const char* missingAddressText = "<internal error>";

// The store keeps addresses in their encoded form.
std::optional<QUrl> storedUrl(const std::optional<std::string>& text) {
    // StrictMode makes malformed encodings invalid instead of corrected, so they count as absent
    // like a missing address.
    if (!text) return std::nullopt;
    QUrl url = QUrl::fromEncoded(QByteArray::fromStdString(*text), QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    return url;
}

std::vector<QUrl> galleryUrls(std::vector<RedditGalleryItem> items) {
    // stable_sort keeps items with equal indices in stored order. Items whose address does not
    // parse are dropped, so the list can be shorter than the items, or even empty.
    std::stable_sort(items.begin(), items.end(),
                     [](const auto& a, const auto& b) { return a.index() < b.index(); });
    std::vector<QUrl> urls;
    for (const auto& item : items) {
        if (auto url = storedUrl(item.url())) urls.push_back(std::move(*url));
    }
    return urls;
}

// "/r/x/comments/1/" becomes "r/x/comments/1"; a text of only slashes becomes empty.
QString trimmedOfSlashes(QString text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start] == QLatin1Char('/')) ++start;
    while (end > start && text[end - 1] == QLatin1Char('/')) --end;
    return text.mid(start, end - start);
}

// A post that links to its own comments page (a self post) has nothing to show but its text.
bool linksToItself(const QUrl& url, const std::string& permalink) {
    // Both sides are decoded, so a permalink stored as "/r/a%20b/" matches the path "/r/a b". Only
    // the path is compared; the host and query of the address are ignored.
    const QString permalinkPath = QUrl::fromPercentEncoding(QByteArray::fromStdString(permalink));
    return trimmedOfSlashes(url.path(QUrl::FullyDecoded)) == trimmedOfSlashes(permalinkPath);
}

ContentType hostedVideoOrLink(const RedditPost& post, const QUrl& url) {
    const auto stored = media(post);
    const auto* video = stored ? stored->media.redditVideo() : nullptr;
    // No media record, no Reddit video in it, or no HLS address: a plain link to the post's
    // address.
    if (!video || !video->hls_url.url()) return ContentType::link(url);
    VideoContent content{
        VideoContent::RedditVideo{*video->hls_url.url(),
                                  QSizeF(double(video->width), double(video->height))},
        url};
    return ContentType::video(std::move(content));
}

ContentType youtubeVideoOrLink(const RedditPost& post, const QUrl& url) {
    const auto stored = media(post);
    const auto* embed = stored ? stored->media.oembed() : nullptr;
    // Only an oembed from YouTube makes a video; another provider, or none, leaves a link.
    if (!embed || !(embed->provider_name == Threadwork::ProviderName::Case::youtube))
        return ContentType::link(url);
    return ContentType::video(VideoContent{VideoContent::Youtube{url}, url});
}

ContentType byAddress(const RedditPost& post, const QUrl& url) {
    const auto kind = classifyLinkUrl(url);
    // An unrecognised address and one to a post are handled alike: a link to the post's own
    // comments page gives empty text, and anything else gives a link.
    if (!kind || kind->kind == LinkUrlKind::Case::post) {
        if (linksToItself(url, post.permalink())) return ContentType::text("");
        return ContentType::link(url);
    }
    switch (kind->kind) {
        case LinkUrlKind::Case::image:
            return ContentType::image(url);
        case LinkUrlKind::Case::redditVideo:
            return hostedVideoOrLink(post, url);
        case LinkUrlKind::Case::youtube:
            return youtubeVideoOrLink(post, url);
        // Posts are handled above; this case only completes the switch and falls through to a
        // link.
        case LinkUrlKind::Case::post:
            break;
    }
    return ContentType::link(url);
}

}  // namespace

ContentType currentContentType(const RedditPost& post) {
    // Non-empty self text wins even over a gallery or an address; empty text falls through.
    if (auto text = post.selftext(); text && !text->empty()) return ContentType::text(*text);
    if (auto items = post.galleryItems(); !items.empty())
        return ContentType::gallery(galleryUrls(std::move(items)));
    const auto url = storedUrl(post.url());
    // A missing or unparsable address shows the error placeholder.
    if (!url) return ContentType::text(missingAddressText);
    // A self hint means empty text, whatever the address points at.
    if (const auto hint = post.postHint(); hint && *hint == Threadwork::PostHint::Case::self)
        return ContentType::text("");
    return byAddress(post, *url);
}

Basalt::Stream<ContentType> contentType(const RedditPost& post) {
    // A change to any of these attributes triggers a recompute; galleryItems is a set of members
    // and is watched separately through observeMembers.
    static const char* const observedAttributes[] = {"postHintRawValue", "selftext", "url",
                                                     "permalink", "mediaRawValue"};
    // A weak pointer keeps the stream from holding the context alive; if the context is gone at
    // subscription, nothing is ever sent.
    const std::weak_ptr<Graph::Context> weakContext = post.context();
    const Graph::ObjectID id = post.objectID();
    return Basalt::Stream<ContentType>([weakContext, id](Basalt::StreamEmitter<ContentType> out) {
        auto context = weakContext.lock();
        if (!context) return;
        // Touched on the context's thread only. Each observation reports its current value as
        // it is subscribed: those reports are one, sent once all are in place.
        struct Latest {
            // subscribed stays false while the observations are set up, so their immediate reports
            // are ignored and only the single update after the loop sends the first value.
            bool subscribed = false;
            std::optional<ContentType> value;
        };
        auto latest = std::make_shared<Latest>();
        auto update = [weakContext, id, out, latest] {
            auto context = weakContext.lock();
            if (!context || !latest->subscribed) return;
            // The lambda keeps only the identifier, so a fresh record is built from the live
            // context for each change.
            ContentType now = currentContentType(RedditPost(context, id));
            // Equal results are not resent: a change to a permalink that leaves the post a link
            // sends nothing.
            if (latest->value == now) return;
            latest->value = now;
            out.send(now);
        };
        for (const char* attribute : observedAttributes)
            out.hold(
                context->observe(id, attribute).subscribe([update](const auto&) { update(); }));
        out.hold(context->observeMembers(id, "galleryItems").subscribe([update](const auto&) {
            update();
        }));
        latest->subscribed = true;
        update();
    });
}

}  // namespace Tavrin
