#pragma once

#include "Basalt/stream/Stream.h"
#include "Tavrin/presentation/ContentType.h"
#include "Tavrin/store/RedditRecords.h"

namespace Tavrin {

// The content type of a post record as it stands now.
ContentType currentContentType(const RedditPost& post);

// The post's content type at once, then again whenever its hint, text, address, permalink,
// gallery items or media change; a value equal to the last one is not repeated. Subscribe and
// use it on the record's context thread (the view context: the main thread).
Basalt::Stream<ContentType> contentType(const RedditPost& post);

}  // namespace Tavrin
