#pragma once

#include <QString>
#include <memory>
#include <mutex>
#include <vector>

#include "Tavrin/sync/SearchServiceType.h"

namespace WindowModelTesting {

// Records each search and answers only when the test says so, from whichever thread it likes.
class FakeSearchService final : public Tavrin::SearchServiceType {
public:
    struct Search {
        QString text;
        Tavrin::SearchSingle::Emitter answer;
    };

    Tavrin::SearchSingle search(const QString& text) override {
        auto searches = searches_;
        return Tavrin::SearchSingle([searches, text](Tavrin::SearchSingle::Emitter answer) {
            std::lock_guard lock(searches->mutex);
            searches->started.push_back({text, answer});
        });
    }

    std::vector<QString> texts() const {
        std::lock_guard lock(searches_->mutex);
        std::vector<QString> texts;
        for (const auto& search : searches_->started) texts.push_back(search.text);
        return texts;
    }
    Search at(std::size_t index) const {
        std::lock_guard lock(searches_->mutex);
        return searches_->started.at(index);
    }

private:
    struct Searches {
        mutable std::mutex mutex;
        std::vector<Search> started;
    };
    std::shared_ptr<Searches> searches_ = std::make_shared<Searches>();
};

inline Tavrin::SearchResult subreddits(std::initializer_list<const char*> names) {
    Tavrin::SearchResult result;
    for (const char* name : names) result.results.push_back(Tavrin::SearchResult::Subreddit{name});
    return result;
}

}  // namespace WindowModelTesting
