#pragma once

#include <QString>
#include <QStringList>

class QSettings;

namespace Tavrin {

// The identifiers of the toolbars' items (the main and the post window's).
namespace MainToolbarItem {
inline const QString flexibleSpace = QStringLiteral("flexible-space");
inline const QString space = QStringLiteral("space");
inline const QString separator = QStringLiteral("separator");
inline const QString toggleSidebar = QStringLiteral("toggle-sidebar");
inline const QString composeNewPost = QStringLiteral("compose-new-post");
inline const QString openInBrowser = QStringLiteral("open-in-browser");
inline const QString share = QStringLiteral("share");
inline const QString save = QStringLiteral("save");
inline const QString navigationGroup = QStringLiteral("navigation-group");
inline const QString navigateBack = QStringLiteral("navigate-back");
inline const QString navigateForward = QStringLiteral("navigate-forward");
inline const QString votingGroup = QStringLiteral("voting-group");
inline const QString voteUp = QStringLiteral("vote-up");
inline const QString voteDown = QStringLiteral("vote-down");
inline const QString search = QStringLiteral("search");
inline const QString postListGroup = QStringLiteral("post-list-group");
inline const QString postListNextPost = QStringLiteral("post-list-next-post");
inline const QString postListPreviousPost = QStringLiteral("post-list-previous-post");
}  // namespace MainToolbarItem

// Which items a toolbar may hold, which it holds by default, and what the user arranged: a
// list of identifiers, saved under the toolbar's name. Spaces and separators may appear any
// number of times, every other item once.
class ToolbarConfiguration {
public:
    ToolbarConfiguration(QString name, QStringList allowedItems, QStringList defaultItems);
    // "MainToolbar".
    static ToolbarConfiguration mainToolbar();
    // "PostDetailToolbar": open in browser, share, save and the voting group.
    static ToolbarConfiguration postDetailToolbar();

    const QString& name() const { return name_; }
    const QStringList& allowedItems() const { return allowed_; }
    const QStringList& defaultItems() const { return defaults_; }
    static bool isRepeatable(const QString& item);
    bool isAllowed(const QString& item) const { return allowed_.contains(item); }
    // Whether `item` may be added to `items`.
    bool canAdd(const QStringList& items, const QString& item) const;

    // A list made usable: unknown identifiers and second copies of a single item dropped.
    QStringList validated(const QStringList& items) const;

    // The saved arrangement, validated; the default one when nothing was saved or nothing
    // saved is usable (damage or another version's items, not a choice).
    QStringList load(const QSettings& settings) const;
    void save(QSettings& settings, const QStringList& items) const;

    // What the customisation dialog calls an item.
    static QString label(const QString& item);

private:
    QString name_;
    QStringList allowed_;
    QStringList defaults_;
};

}  // namespace Tavrin
