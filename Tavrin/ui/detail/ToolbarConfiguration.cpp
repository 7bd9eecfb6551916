/*
 * Reads and writes a toolbar's ordered item list in QSettings under the configuration's
 * identifier. Every list passes through sanitized, both when saved and when loaded. load falls
 * back to the default items when nothing is stored or when filtering leaves nothing.
 * postDetailToolbarConfiguration builds the post window's allowed and default lists.
 */
#include "Tavrin/ui/detail/ToolbarConfiguration.h"

#include <QSettings>

namespace Tavrin {

ToolbarConfiguration::ToolbarConfiguration(QString identifier, QStringList allowedItems,
                                           QStringList defaultItems)
    : identifier_(std::move(identifier)),
      allowed_(std::move(allowedItems)),
      defaults_(std::move(defaultItems)) {}

QStringList ToolbarConfiguration::sanitized(const QStringList& items) const {
    QStringList kept;
    for (const QString& item : items) {
        if (!allowed_.contains(item)) continue;
        // The three spacer items may repeat freely; for example, [share, separator, share,
        // separator] keeps [share, separator, separator].
        const bool repeats = item == flexibleSpace || item == space || item == separator;
        if (!repeats && kept.contains(item)) continue;
        kept.append(item);
    }
    return kept;
}

QStringList ToolbarConfiguration::load() const {
    const QSettings settings;
    const QVariant saved = settings.value(identifier_);
    // Nothing stored yet under this identifier: the defaults.
    if (!saved.isValid()) return defaults_;
    const QStringList items = sanitized(saved.toStringList());
    // Not a list, or nothing but unknown items: damage, not a choice.
    if (items.isEmpty()) return defaults_;
    return items;
}

void ToolbarConfiguration::save(const QStringList& items) const {
    QSettings settings;
    // Filtering here too keeps unknown or repeated ordinary items out of the settings.
    settings.setValue(identifier_, sanitized(items));
}

ToolbarConfiguration postDetailToolbarConfiguration() {
    using C = ToolbarConfiguration;
    return ToolbarConfiguration(
        QStringLiteral("PostDetailToolbar"),
        {C::flexibleSpace, C::separator, C::space, QStringLiteral("toggle-sidebar"),
         QStringLiteral("open-in-browser"), QStringLiteral("share"), QStringLiteral("save"),
         QStringLiteral("voting-group")},
        {QStringLiteral("voting-group"), C::flexibleSpace, QStringLiteral("save"),
         QStringLiteral("share"), QStringLiteral("open-in-browser")});
}

}  // namespace Tavrin
