#include "Tavrin/sync/SearchService.h"

#include "Basalt/url/SafeURL.h"
#include "Tavrin/sync/LinkUrlKind.h"

namespace Tavrin {

SearchSingle SearchService::search(const QString& text) {
    // The text as typed: no trimming, so a stray space makes it a name search.
    if (const auto url = Basalt::unsafeString(text)) {
        const auto kind = classifyLinkUrl(*url);
        if (kind && kind->kind == LinkUrlKind::Case::post) {
            return SearchSingle::just(SearchResult{{SearchResult::Post{*url, kind->id}}, {}, {}});
        }
    }
    return redditApi_->searchSubreddits(text.toStdString(), false, false, false, true)
        .map([](std::vector<std::string> names) {
            SearchResult result;
            result.results.reserve(names.size());
            for (auto& name : names) result.results.emplace_back(SearchResult::Subreddit{name});
            return result;
        });
}

}  // namespace Tavrin
