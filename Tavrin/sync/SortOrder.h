#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "Threadwork/model/Vocabulary.h"

namespace Tavrin {

using Threadwork::FrontpageCategory;
using Threadwork::FrontpageSortOrder;
using Threadwork::SubredditSortOrder;

// The raw values a feed stores, and their reading (absent for an unknown text).
std::string rawValue(FrontpageCategory category);
std::string rawValue(FrontpageSortOrder order);
std::string rawValue(SubredditSortOrder order);
std::optional<FrontpageCategory> frontpageCategory(std::string_view raw);
std::optional<FrontpageSortOrder> frontpageSortOrder(std::string_view raw);
std::optional<SubredditSortOrder> subredditSortOrder(std::string_view raw);

// Which of the two sort vocabularies a post list offers.
enum class SortOrderType { frontpage, subreddit };

// A post list's sort choice.
class SortOrder {
public:
    static SortOrder frontpage(FrontpageSortOrder order) { return SortOrder(order); }
    static SortOrder subreddit(SubredditSortOrder order) { return SortOrder(order); }

    SortOrderType type() const {
        return std::holds_alternative<FrontpageSortOrder>(value_) ? SortOrderType::frontpage
                                                                  : SortOrderType::subreddit;
    }
    const FrontpageSortOrder* frontpageOrder() const {
        return std::get_if<FrontpageSortOrder>(&value_);
    }
    const SubredditSortOrder* subredditOrder() const {
        return std::get_if<SubredditSortOrder>(&value_);
    }
    // The payload's raw value.
    std::string text() const;

    friend bool operator==(const SortOrder&, const SortOrder&) = default;

private:
    explicit SortOrder(std::variant<FrontpageSortOrder, SubredditSortOrder> value)
        : value_(value) {}
    std::variant<FrontpageSortOrder, SubredditSortOrder> value_;
};

// Where a feed's posts come from; derived from the feed's stored attributes, never stored.
struct FrontpageSource {
    FrontpageCategory category;
    FrontpageSortOrder sortOrder;
    friend bool operator==(const FrontpageSource&, const FrontpageSource&) = default;
};
struct SubredditSource {
    std::string name;
    SubredditSortOrder sortOrder;
    friend bool operator==(const SubredditSource&, const SubredditSource&) = default;
};
using FeedSource = std::variant<FrontpageSource, SubredditSource>;

}  // namespace Tavrin
