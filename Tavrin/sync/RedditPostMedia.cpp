/*
 * Converts a post's media between the Threadwork media value and the JSON bytes kept in the post's
 * mediaRawValue attribute. encode writes a "type" tag with the media's own encoding under "value".
 * decode reads the tag first and uses it to pick the decoder for "value". media and setMedia wrap
 * these around the store attribute. They print a marker line to standard output when stored bytes
 * fail to read or when writing gives no text.
 */
#include "Tavrin/sync/RedditPostMedia.h"

#include <cstdio>

namespace Tavrin {
namespace {

constexpr const char* redditVideoType = "reddit_video";
constexpr const char* oembedType = "oembed";

void printDiagnostic(const char* line) {
    std::puts(line);
    std::fflush(stdout);
}

}  // namespace

RedditPostMedia RedditPostMedia::decode(Basalt::Decoder& decoder) {
    auto container = decoder.keyedContainer();
    const auto type = container.decode<std::string>("type");
    // If "type" is missing or is not text, decoding stops here with the decoder already marked as
    // failed.
    if (decoder.failed()) return {};
    if (type == oembedType) return {{container.decode<Threadwork::OEmbed>("value")}};
    if (type == redditVideoType) return {{container.decode<Threadwork::RedditVideo>("value")}};
    // An unrecognised tag fails as corrupted data, with the tag's text included in the message.
    decoder.failDataCorrupted("Cannot initialize MediaType from invalid String value " + type);
    return {};
}

Basalt::JSON RedditPostMedia::encode() const {
    Basalt::JSON::Object object;
    // When neither accessor matches, the object stays empty, and decode cannot read that back
    // because it has no "type".
    if (const auto* video = media.redditVideo()) {
        object.set("type", Basalt::JSON(redditVideoType));
        object.set("value", video->encode());
    } else if (const auto* embed = media.oembed()) {
        object.set("type", Basalt::JSON(oembedType));
        object.set("value", embed->encode());
    }
    return Basalt::JSON(std::move(object));
}

std::optional<RedditPostMedia> media(const RedditPost& post) {
    const auto bytes = post.mediaRawValue();
    if (!bytes) return std::nullopt;
    auto decoded = Basalt::decode<RedditPostMedia>(
        std::string_view(bytes->constData(), std::size_t(bytes->size())));
    if (!decoded) {
        printDiagnostic("#####");
        return std::nullopt;
    }
    return std::move(decoded).value();
}

void setMedia(RedditPost& post, const std::optional<RedditPostMedia>& media) {
    // Writing a value tree cannot fail here; the six-sign line marks the one way it could: a
    // media value the writer refuses (nothing but text and numbers reach it).
    const std::string json = Basalt::encode(media);
    if (json.empty()) {
        printDiagnostic("######");
        return;
    }
    post.setMediaRawValue(QByteArray::fromStdString(json));
}

}  // namespace Tavrin
