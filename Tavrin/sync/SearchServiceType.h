#pragma once

#include <QString>
#include <memory>

#include "Basalt/stream/Single.h"
#include "Tavrin/sync/SearchResult.h"
#include "Threadwork/client/RedditError.h"

namespace Tavrin {

using SearchSingle = Basalt::Single<SearchResult, Threadwork::RedditError>;

class SearchServiceType {
public:
    virtual ~SearchServiceType() = default;
    // A pasted post link is answered at once on the subscribing thread; anything else is a
    // subreddit name search, answered on the thread pool.
    virtual SearchSingle search(const QString& text) = 0;
};

class HasSearchService {
public:
    virtual ~HasSearchService() = default;
    virtual std::shared_ptr<SearchServiceType> searchService() const = 0;
};

}  // namespace Tavrin
