#pragma once

#include <QString>
#include <QStringList>

namespace Tavrin {

// Which items a customisable toolbar shows, in order, kept in the settings under the toolbar's
// identifier as a list of item identifiers. Items that are not allowed are dropped when read;
// spaces and separators may repeat, other items appear once.
class ToolbarConfiguration {
public:
    static inline const QString flexibleSpace = QStringLiteral("flexible-space");
    static inline const QString space = QStringLiteral("space");
    static inline const QString separator = QStringLiteral("separator");

    ToolbarConfiguration(QString identifier, QStringList allowedItems, QStringList defaultItems);

    const QString& identifier() const { return identifier_; }
    const QStringList& allowedItems() const { return allowed_; }
    const QStringList& defaultItems() const { return defaults_; }

    // The saved items, or the default ones when nothing usable is saved.
    QStringList load() const;
    void save(const QStringList& items) const;
    // Keeps the allowed items, each ordinary one once.
    QStringList sanitized(const QStringList& items) const;

private:
    QString identifier_;
    QStringList allowed_;
    QStringList defaults_;
};

// The post window's: open in browser, share, save and the voting group.
ToolbarConfiguration postDetailToolbarConfiguration();

}  // namespace Tavrin
