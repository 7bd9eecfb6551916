/*
 * Shows the selected sort order as "Sort by <name>" on a borderless button whose instant popup
 * lists every order of the current kind as exclusive checkable entries. setSelectedSortOrder keeps
 * the text, the checks and the menu's kind in step, and rebuilds the menu only when the kind
 * changes. Picking an entry goes through the same setter and then reports the order to the
 * changed_ callback.
 */
#include "Tavrin/ui/postlist/SortOrderPopupButton.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QMenu>

namespace Tavrin {

SortOrderPopupButton::SortOrderPopupButton(QWidget* parent)
    : QToolButton(parent), menu_(new QMenu(this)) {
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    // Borderless, with a rounded grey under the pointer and room for the menu arrow.
    setStyleSheet(QStringLiteral(
        "QToolButton { border: none; border-radius: 4px; padding: 2px 16px 2px 6px; }"
        "QToolButton:hover, QToolButton:pressed { background: rgba(142, 142, 147, 0.35); }"
        "QToolButton::menu-indicator { subcontrol-origin: padding;"
        " subcontrol-position: center right; right: 4px; }"));
    setMenu(menu_);
    // The menu is first built for the default kind, so the setter only has to check the default
    // order and set the text.
    rebuildMenu();
    setSelectedSortOrder(selected_);
}

std::vector<SortOrder> SortOrderPopupButton::sortOrders(SortOrderType type) {
    std::vector<SortOrder> orders;
    if (type == SortOrderType::frontpage) {
        for (FrontpageSortOrder order : Threadwork::allFrontpageSortOrders)
            orders.push_back(SortOrder::frontpage(order));
    } else {
        for (SubredditSortOrder order : Threadwork::allSubredditSortOrders)
            orders.push_back(SortOrder::subreddit(order));
    }
    return orders;
}

QString SortOrderPopupButton::displayName(const SortOrder& order) {
    const QString raw = QString::fromStdString(order.text());
    // Only the first letter is raised: a text of "new" becomes "New". An empty text stays empty.
    return raw.isEmpty() ? raw : raw.left(1).toUpper() + raw.mid(1);
}

void SortOrderPopupButton::rebuildMenu() {
    menu_->clear();
    // Action groups from earlier builds are children of the menu, so they are deleted here rather
    // than piling up with each rebuild.
    for (QActionGroup* old : menu_->findChildren<QActionGroup*>()) delete old;
    auto* group = new QActionGroup(menu_);
    group->setExclusive(true);
    for (const SortOrder& order : sortOrders(type_)) {
        QAction* action = menu_->addAction(displayName(order));
        action->setCheckable(true);
        action->setChecked(order == selected_);
        group->addAction(action);
        // The order is captured by value, so each entry keeps its own order after the loop ends.
        connect(action, &QAction::triggered, this, [this, order] { pick(order); });
    }
}

void SortOrderPopupButton::setSelectedSortOrder(const SortOrder& order) {
    selected_ = order;
    if (order.type() != type_) {
        type_ = order.type();
        rebuildMenu();
    }
    const auto orders = sortOrders(type_);
    const QList<QAction*> actions = menu_->actions();
    // Entries are matched by index. This holds because the menu was built from the same sortOrders
    // list, in the same order.
    for (std::size_t i = 0; i < orders.size() && i < std::size_t(actions.size()); ++i)
        actions[qsizetype(i)]->setChecked(orders[i] == order);
    setText(
        QCoreApplication::translate("SortOrderPopupButton", "Sort by %1").arg(displayName(order)));
}

void SortOrderPopupButton::pick(const SortOrder& order) {
    setSelectedSortOrder(order);
    if (changed_) changed_(order);
}

}  // namespace Tavrin
