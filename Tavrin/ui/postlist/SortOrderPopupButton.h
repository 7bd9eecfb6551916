#pragma once

#include <QToolButton>

#include <functional>
#include <vector>

#include "Tavrin/sync/SortOrder.h"

class QMenu;

namespace Tavrin {

// "Sort by <Order>" with a menu of the orders a feed of the current kind offers: six for the
// front page, five for a subreddit.
class SortOrderPopupButton : public QToolButton {
    Q_OBJECT

public:
    explicit SortOrderPopupButton(QWidget* parent = nullptr);

    SortOrderType sortOrderType() const { return type_; }
    const SortOrder& selectedSortOrder() const { return selected_; }
    // Switches the menu to the order's kind when it differs, and marks the order.
    void setSelectedSortOrder(const SortOrder& order);
    // Called when the user picks an entry (not when the order is set from outside).
    void setSortOrderChanged(std::function<void(const SortOrder&)> changed) {
        changed_ = std::move(changed);
    }

    static std::vector<SortOrder> sortOrders(SortOrderType type);
    // "Best", "New"...
    static QString displayName(const SortOrder& order);
    QMenu* sortMenu() const { return menu_; }

private:
    void rebuildMenu();
    void pick(const SortOrder& order);

    QMenu* menu_;
    SortOrderType type_ = SortOrderType::frontpage;
    SortOrder selected_ = SortOrder::frontpage(FrontpageSortOrder::best);
    std::function<void(const SortOrder&)> changed_;
};

}  // namespace Tavrin
