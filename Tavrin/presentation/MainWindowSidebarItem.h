#pragma once

#include <string>

namespace Tavrin {

// A row of the main window's sidebar: a subreddit by name, or one of the three front pages.
class MainWindowSidebarItem {
public:
    enum class Case { subreddit, home, popularPosts, allPosts };

    static MainWindowSidebarItem subreddit(std::string name) {
        return MainWindowSidebarItem(Case::subreddit, std::move(name));
    }
    static MainWindowSidebarItem home() { return MainWindowSidebarItem(Case::home, {}); }
    static MainWindowSidebarItem popularPosts() {
        return MainWindowSidebarItem(Case::popularPosts, {});
    }
    static MainWindowSidebarItem allPosts() { return MainWindowSidebarItem(Case::allPosts, {}); }

    Case kind() const { return kind_; }
    // The subreddit's name; empty for the front pages.
    const std::string& name() const { return name_; }

    friend bool operator==(const MainWindowSidebarItem&, const MainWindowSidebarItem&) = default;

private:
    MainWindowSidebarItem(Case kind, std::string name) : kind_(kind), name_(std::move(name)) {}

    Case kind_;
    std::string name_;
};

}  // namespace Tavrin
