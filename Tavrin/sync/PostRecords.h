#pragma once

#include <optional>
#include <string>

#include "Tavrin/store/RedditRecords.h"
#include "Threadwork/model/Link.h"

namespace Tavrin {

// Fills a post record from a link: the shown fields, the vote, the chosen preview image, the
// gallery items (inserted into the post's context, replacing any it had) and the encoded media.
// Runs on the record's context.
void updatePost(RedditPost& post, const Threadwork::Link& link);

// The address shown as the post's list image: the first preview rendition at least 350 pixels
// wide (else the widest), the thumbnail, or the first gallery image's rendition by the same
// rule.
std::optional<std::string> choosePreviewImage(const Threadwork::Link& link);

// A record's creation time: seconds since the Unix epoch, now.
double recordCreationTime();

// The text form in which the store keeps an address.
std::string storedAddress(const QUrl& url);

}  // namespace Tavrin
