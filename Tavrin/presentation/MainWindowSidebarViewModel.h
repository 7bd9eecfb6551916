#pragma once

#include <optional>

#include "Basalt/stream/Stream.h"
#include "Tavrin/presentation/MainWindowSidebarItem.h"
#include "Tavrin/presentation/PostListViewModelType.h"

namespace Tavrin {

// The sidebar's selection, which never stays empty: clearing it selects the previous item
// again and sends it once more. Lives on the GUI thread.
class MainWindowSidebarViewModel {
public:
    // The list's selection, for the list to follow and to set (none when the user clears it).
    Basalt::Stream<std::optional<MainWindowSidebarItem>> selectedItem() const {
        return selectedItem_.stream();
    }
    std::optional<MainWindowSidebarItem> currentSelectedItem() const {
        return selectedItem_.value();
    }
    void setSelectedItem(const std::optional<MainWindowSidebarItem>& item);

    // Every selection, a re-selection after clearing included; home at first.
    Basalt::Stream<MainWindowSidebarItem> adjustedSelectedItem() const {
        return adjustedSelectedItem_.stream();
    }

private:
    Basalt::CurrentValueSubject<std::optional<MainWindowSidebarItem>> selectedItem_{
        MainWindowSidebarItem::home()};
    Basalt::CurrentValueSubject<MainWindowSidebarItem> adjustedSelectedItem_{
        MainWindowSidebarItem::home()};
};

// Asks the post list for what a sidebar item stands for.
void showInPostList(const MainWindowSidebarItem& item, PostListViewModelInputs& postList);

}  // namespace Tavrin
