/*
 * Describes each toolbar by its settings key, its allowed items and its default order, and filters
 * any item list through one rule. Under that rule an identifier must be allowed, and apart from
 * spaces and separators it may appear only once. Both `load` and `save` pass through `validated`,
 * so what is written is already filtered, and what is read is filtered or replaced by the
 * defaults.
 */
#include "Tavrin/ui/support/ToolbarConfiguration.h"

#include <QCoreApplication>
#include <QSettings>

namespace Tavrin {

ToolbarConfiguration::ToolbarConfiguration(QString name, QStringList allowedItems,
                                           QStringList defaultItems)
    : name_(std::move(name)),
      allowed_(std::move(allowedItems)),
      defaults_(std::move(defaultItems)) {}

ToolbarConfiguration ToolbarConfiguration::mainToolbar() {
    namespace Item = MainToolbarItem;
    // The defaults list `flexibleSpace` twice, which the repeatable rule permits.
    return ToolbarConfiguration(
        QStringLiteral("MainToolbar"),
        {Item::flexibleSpace, Item::separator, Item::space, Item::toggleSidebar,
         Item::composeNewPost, Item::openInBrowser, Item::share, Item::save, Item::navigationGroup,
         Item::votingGroup, Item::search, Item::postListGroup},
        {Item::composeNewPost, Item::space, Item::navigationGroup, Item::flexibleSpace,
         Item::search, Item::flexibleSpace, Item::votingGroup, Item::space, Item::save, Item::share,
         Item::openInBrowser});
}

ToolbarConfiguration ToolbarConfiguration::postDetailToolbar() {
    namespace Item = MainToolbarItem;
    return ToolbarConfiguration(
        QStringLiteral("PostDetailToolbar"),
        {Item::flexibleSpace, Item::separator, Item::space, Item::toggleSidebar,
         Item::openInBrowser, Item::share, Item::save, Item::votingGroup},
        {Item::votingGroup, Item::flexibleSpace, Item::save, Item::share, Item::openInBrowser});
}

// Independent of any toolbar's allowed list: a repeatable item that is not allowed is still
// refused by `canAdd`.
bool ToolbarConfiguration::isRepeatable(const QString& item) {
    using namespace MainToolbarItem;
    return item == flexibleSpace || item == space || item == separator;
}

bool ToolbarConfiguration::canAdd(const QStringList& items, const QString& item) const {
    return isAllowed(item) && (isRepeatable(item) || !items.contains(item));
}

// Keeps the first occurrence of each single item in order: [share, bogus, share, space, space]
// becomes [share, space, space].
QStringList ToolbarConfiguration::validated(const QStringList& items) const {
    QStringList kept;
    for (const QString& item : items)
        if (canAdd(kept, item)) kept.append(item);
    return kept;
}

QStringList ToolbarConfiguration::load(const QSettings& settings) const {
    // No saved key yields the defaults.
    if (!settings.contains(name_)) return defaults_;
    const QVariant value = settings.value(name_);
    const int type = value.metaType().id();
    // A value of another type, such as a number, is treated as damage. A lone QString converts to
    // a one-item list.
    if (type != QMetaType::QStringList && type != QMetaType::QString) return defaults_;
    const QStringList saved = value.toStringList();
    QStringList items = validated(saved);
    // A saved empty list is a choice and stays empty; a non-empty list that filters down to
    // nothing falls back to the defaults.
    if (items.isEmpty() && !saved.isEmpty()) return defaults_;
    return items;
}

void ToolbarConfiguration::save(QSettings& settings, const QStringList& items) const {
    settings.setValue(name_, validated(items));
}

QString ToolbarConfiguration::label(const QString& item) {
    using namespace MainToolbarItem;
    // The pairs hold references to the identifier constants. An unknown identifier falls through
    // and is returned as its own label.
    const std::pair<const QString&, const char*> labels[] = {
        {flexibleSpace, "Flexible Space"},
        {space, "Space"},
        {separator, "Separator"},
        {toggleSidebar, "Toggle Sidebar"},
        {composeNewPost, "Compose"},
        {openInBrowser, "Open in Browser"},
        {share, "Share"},
        {MainToolbarItem::save, "Save"},
        {navigationGroup, "Back/Forward"},
        {votingGroup, "Upvote/Downvote"},
        {search, "Search"},
        {postListGroup, "Previous/Next post"},
    };
    for (const auto& [id, text] : labels)
        if (id == item) return QCoreApplication::translate("ToolbarConfiguration", text);
    return item;
}

}  // namespace Tavrin
