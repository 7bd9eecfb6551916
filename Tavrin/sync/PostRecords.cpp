/*
 * Copies a fetched link into a post record and derives the stored extras: the list image address,
 * the gallery item records and the encoded media. updatePost sets the plain fields first, then the
 * media through setMedia, then the preview image, and last it replaces the gallery records in the
 * post's context. The preview image comes from three sources tried in turn: preview renditions,
 * the thumbnail, then the first gallery image. Each source sorts its renditions by width and takes
 * the first that is at least previewWidth wide, or else the widest.
 */
#include "Tavrin/sync/PostRecords.h"

#include <QDateTime>
#include <algorithm>
#include <limits>

#include "Tavrin/sync/RedditPostMedia.h"

namespace Tavrin {
namespace {

using Threadwork::Link;

// The target width in pixels; a rendition qualifies when its width is >= this value.
constexpr std::int64_t previewWidth = 350;

// Gives none when the SafeURL holds no parsed address; otherwise gives the text form the store
// keeps.
std::optional<std::string> addressOf(const Basalt::SafeURL& url) {
    const auto& parsed = url.url();
    if (!parsed) return std::nullopt;
    return storedAddress(*parsed);
}

// The first of `renditions` (ordered by width ascending) that is wide enough, else the widest.
template <typename Image, typename Width>
const Image* widthRuleChoice(std::vector<const Image*> renditions, Width width) {
    if (renditions.empty()) return nullptr;
    // stable_sort keeps the listed order among equal widths, so the earlier of two equal
    // renditions wins. For example, widths 640, 108, 320 sort to 108, 320, 640 and 640 is chosen.
    // Widths 108 and 216 have none wide enough, so 216, the widest, is chosen.
    std::stable_sort(renditions.begin(), renditions.end(),
                     [&](const Image* a, const Image* b) { return width(*a) < width(*b); });
    for (const auto* image : renditions) {
        if (width(*image) >= previewWidth) return image;
    }
    return renditions.back();
}

// Rule 1. Nothing when there is no rendition to choose from; a chosen rendition without an
// address still ends the search.
std::optional<std::optional<std::string>> fromPreview(const Link& link) {
    // Only the first preview image's resolutions list is considered. If that list is empty,
    // nothing is chosen and the thumbnail is tried next.
    if (!link.preview || link.preview->images.empty()) return std::nullopt;
    std::vector<const Threadwork::Preview::PreviewImageWithVariants::Image*> renditions;
    for (const auto& image : link.preview->images.front().resolutions) renditions.push_back(&image);
    const auto* chosen = widthRuleChoice(renditions, [](const auto& i) { return i.width; });
    if (!chosen) return std::nullopt;
    return addressOf(chosen->url);
}

std::optional<std::string> fromThumbnail(const Link& link) {
    // A null url() means the thumbnail holds no address, so the gallery is tried next.
    const auto* url = link.thumbnail.url();
    return url ? addressOf(*url) : std::nullopt;
}

const Threadwork::MediaMetadataItem* metadataOf(const Link& link, const std::string& mediaId) {
    if (!link.media_metadata) return nullptr;
    auto entry = link.media_metadata->find(mediaId);
    return entry == link.media_metadata->end() ? nullptr : &entry->second;
}

std::optional<std::string> fromGallery(const Link& link) {
    if (!link.gallery_data || link.gallery_data->items.empty() || !link.media_metadata)
        return std::nullopt;
    // Only the first gallery item counts, and its metadata must hold the ItemImage alternative;
    // any other media kind gives none.
    const auto* entry = metadataOf(link, link.gallery_data->items.front().media_id);
    const auto* image = entry ? std::get_if<Threadwork::ItemImage>(&entry->value) : nullptr;
    if (!image || image->p.empty()) return std::nullopt;
    std::vector<const Threadwork::MediaImage*> renditions;
    for (const auto& rendition : image->p) renditions.push_back(&rendition);
    std::stable_sort(renditions.begin(), renditions.end(),
                     [](const auto* a, const auto* b) { return a->x < b->x; });
    for (const auto* rendition : renditions) {
        // Unlike the preview rule, a wide-enough rendition without an address does not end the
        // search. The loop breaks and the widest rendition's address is used instead, and that
        // address may itself be none.
        if (rendition->x >= previewWidth) {
            if (auto address = addressOf(rendition->u)) return address;
            break;
        }
    }
    return addressOf(renditions.back()->u);
}

void insertGalleryItems(RedditPost& post, const Link& link) {
    // A post stored again takes the gallery as it is now.
    for (const auto& old : post.galleryItems()) post.context()->remove(old.objectID());
    if (!link.gallery_data || !link.media_metadata) return;
    const auto& items = link.gallery_data->items;
    // Only the first 32767 items, the int16_t maximum, are stored.
    const auto count =
        std::min<std::size_t>(items.size(), std::numeric_limits<std::int16_t>::max());
    for (std::size_t i = 0; i < count; ++i) {
        const auto* entry = metadataOf(link, items[i].media_id);
        const auto* image = entry ? std::get_if<Threadwork::ItemImage>(&entry->value) : nullptr;
        // Items without image metadata, or without an address in their 's' rendition, are skipped
        // while i still advances. As a result, stored indexes can have gaps, such as 0 and 2.
        if (!image) continue;
        auto address = addressOf(image->s.u);
        if (!address) continue;
        auto item = insertRecord<RedditGalleryItem>(post.context());
        item.setIndex(int(i));
        item.setUrl(std::move(address));
        item.setWidth(image->s.x);
        item.setHeight(image->s.y);
        post.addGalleryItem(item);
    }
}

}  // namespace

double recordCreationTime() {
    // Milliseconds are divided by 1000 to get seconds, so 1500 ms gives 1.5.
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

std::string storedAddress(const QUrl& url) {
    // FullyEncoded percent-encodes characters such as spaces, so one address always gives the same
    // stored text.
    return url.toString(QUrl::FullyEncoded).toStdString();
}

std::optional<std::string> choosePreviewImage(const Link& link) {
    // This unwraps only the outer optional. A preview rendition without an address returns none
    // from here, and the thumbnail and gallery are not tried.
    if (auto preview = fromPreview(link)) return *preview;
    if (auto thumbnail = fromThumbnail(link)) return thumbnail;
    return fromGallery(link);
}

void updatePost(RedditPost& post, const Link& link) {
    if (link.rawData) post.setRawData(link.rawData->toByteArray());
    post.setId(link.name);
    post.setAuthorId(link.author_fullname);
    post.setAuthorName(link.author);
    post.setTitle(link.title);
    post.setTimestamp(link.created_utc);
    post.setSubredditId(link.subreddit_id);
    post.setSubredditName(link.subreddit);
    post.setNumberOfComments(std::int64_t(link.num_comments));
    post.setNumberOfUpvotes(link.ups);
    post.setPostHint(link.post_hint);
    post.setUrl(addressOf(link.url));
    // An empty selftext is stored as absent rather than as an empty string.
    post.setSelftext(link.selftext.empty() ? std::nullopt : std::optional(link.selftext));
    post.setPermalink(link.permalink);
    post.setVoteStatusRawValue(link.likes);
    // setMedia is called even when there is no media, and then stores the JSON of an empty
    // optional.
    setMedia(post, link.media ? std::optional(RedditPostMedia{*link.media}) : std::nullopt);
    post.setPreviewImageUrl(choosePreviewImage(link));
    // The gallery is handled last; it removes and inserts records in the post's context.
    insertGalleryItems(post, link);
}

}  // namespace Tavrin
