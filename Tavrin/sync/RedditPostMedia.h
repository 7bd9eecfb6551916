#pragma once

#include <optional>

#include "Basalt/json/Coding.h"
#include "Tavrin/store/RedditRecords.h"
#include "Threadwork/model/LinkMedia.h"

namespace Tavrin {

// A post's media as the store keeps it: {"type": ..., "value": ...}, or {} for a media kind
// that has no stored form (which then no longer reads back).
struct RedditPostMedia {
    static constexpr const char* typeName = "RedditPostMedia";
    enum class MediaType { reddit_video, oembed };

    Threadwork::Media media;

    static RedditPostMedia decode(Basalt::Decoder& decoder);
    Basalt::JSON encode() const;
};

// The typed accessor over a post's mediaRawValue. Reading yields none for an absent attribute
// and, after the line "#####" on standard output, for bytes that do not read back (the stored
// null of a post without media among them). Writing stores the JSON of the value (null for
// none).
std::optional<RedditPostMedia> media(const RedditPost& post);
void setMedia(RedditPost& post, const std::optional<RedditPostMedia>& media);

}  // namespace Tavrin
