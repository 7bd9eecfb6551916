/*
 * Maps the feed vocabularies to and from their stored text through small constant tables, which
 * each conversion scans in order. Writing goes from enumerator to text, and reading goes from text
 * back to an optional enumerator. SortOrder::text picks the writer that matches whichever
 * vocabulary it holds.
 */
#include "Tavrin/sync/SortOrder.h"

#include <array>
#include <utility>

namespace Tavrin {
namespace {

constexpr std::array<std::pair<FrontpageCategory, std::string_view>, 3> categories{{
    {FrontpageCategory::home, "home"},
    {FrontpageCategory::popularPosts, "popular"},
    {FrontpageCategory::allPosts, "all"},
}};
constexpr std::array<std::pair<FrontpageSortOrder, std::string_view>, 6> frontpageOrders{{
    {FrontpageSortOrder::best, "best"},
    {FrontpageSortOrder::hot, "hot"},
    {FrontpageSortOrder::new_, "new"},
    {FrontpageSortOrder::top, "top"},
    {FrontpageSortOrder::rising, "rising"},
    {FrontpageSortOrder::controversial, "controversial"},
}};
// This table has no "best", so subredditSortOrder("best") is absent while
// frontpageSortOrder("best") reads. Shared words such as "hot" read in both vocabularies.
constexpr std::array<std::pair<SubredditSortOrder, std::string_view>, 5> subredditOrders{{
    {SubredditSortOrder::hot, "hot"},
    {SubredditSortOrder::new_, "new"},
    {SubredditSortOrder::top, "top"},
    {SubredditSortOrder::rising, "rising"},
    {SubredditSortOrder::controversial, "controversial"},
}};

template <typename E, std::size_t N>
std::string textOf(const std::array<std::pair<E, std::string_view>, N>& table, E value) {
    // A linear scan; an enumerator missing from the table yields an empty string.
    for (const auto& [known, text] : table) {
        if (known == value) return std::string(text);
    }
    return {};
}

template <typename E, std::size_t N>
std::optional<E> valueOf(const std::array<std::pair<E, std::string_view>, N>& table,
                         std::string_view raw) {
    // The comparison is exact and case-sensitive, so "Hot" or " hot" reads as absent.
    for (const auto& [known, text] : table) {
        if (text == raw) return known;
    }
    return std::nullopt;
}

}  // namespace

std::string rawValue(FrontpageCategory category) {
    return textOf(categories, category);
}
std::string rawValue(FrontpageSortOrder order) {
    return textOf(frontpageOrders, order);
}
std::string rawValue(SubredditSortOrder order) {
    return textOf(subredditOrders, order);
}
std::optional<FrontpageCategory> frontpageCategory(std::string_view raw) {
    return valueOf(categories, raw);
}
std::optional<FrontpageSortOrder> frontpageSortOrder(std::string_view raw) {
    return valueOf(frontpageOrders, raw);
}
std::optional<SubredditSortOrder> subredditSortOrder(std::string_view raw) {
    return valueOf(subredditOrders, raw);
}

std::string SortOrder::text() const {
    // std::visit calls the rawValue overload for the held alternative, so a subreddit top and a
    // frontpage top both give "top".
    return std::visit([](auto order) { return rawValue(order); }, value_);
}

}  // namespace Tavrin
