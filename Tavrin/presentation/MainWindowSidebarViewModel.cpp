/*
 * Keeps the sidebar's selection and maps a chosen item to the post-list request for it.
 */
#include "Tavrin/presentation/MainWindowSidebarViewModel.h"

namespace Tavrin {

void MainWindowSidebarViewModel::setSelectedItem(const std::optional<MainWindowSidebarItem>& item) {
    // Every observer sees the cleared selection before the one that replaces it.
    selectedItem_.send(item);
    // An empty selection re-enters with the last real item, which sends it on both streams, so
    // adjustedSelectedItem_ only ever holds an item.
    if (item)
        adjustedSelectedItem_.send(*item);
    else
        setSelectedItem(adjustedSelectedItem_.value());
}

void showInPostList(const MainWindowSidebarItem& item, PostListViewModelInputs& postList) {
    switch (item.kind()) {
        case MainWindowSidebarItem::Case::subreddit:
            postList.showSubreddit(item.name());
            return;
        case MainWindowSidebarItem::Case::home:
            postList.showFrontpage(FrontpageCategory::home);
            return;
        case MainWindowSidebarItem::Case::popularPosts:
            postList.showFrontpage(FrontpageCategory::popularPosts);
            return;
        case MainWindowSidebarItem::Case::allPosts:
            postList.showFrontpage(FrontpageCategory::allPosts);
            return;
    }
}

}  // namespace Tavrin
