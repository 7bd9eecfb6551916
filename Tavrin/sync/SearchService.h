#pragma once

#include <memory>

#include "Tavrin/sync/SearchServiceType.h"
#include "Threadwork/client/RedditApiServiceType.h"

namespace Tavrin {

// Turns search-field text into suggestions: the post a pasted permalink names, or the subreddit
// names the service proposes.
class SearchService final : public SearchServiceType {
public:
    explicit SearchService(std::shared_ptr<Threadwork::RedditApiServiceType> redditApi)
        : redditApi_(std::move(redditApi)) {}

    SearchSingle search(const QString& text) override;

private:
    std::shared_ptr<Threadwork::RedditApiServiceType> redditApi_;
};

}  // namespace Tavrin
