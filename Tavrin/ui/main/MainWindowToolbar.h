#pragma once

#include <QImage>
#include <QPointer>
#include <QStringList>
#include <QToolBar>
#include <vector>

#include "Tavrin/presentation/NamedImages.h"
#include "Tavrin/ui/support/ToolbarConfiguration.h"

class QLineEdit;
class QWidgetAction;

namespace Tavrin {

// The main window's toolbar. Its commands are actions named after their item identifiers;
// which items it shows, and in what order, is the user's (ToolbarConfiguration).
class MainWindowToolbar : public QToolBar {
    Q_OBJECT

public:
    // `toggleSidebar` is the window's own command, shown as the toggle-sidebar item.
    MainWindowToolbar(const NamedImages& images, QAction* toggleSidebar, QWidget* parent = nullptr);

    const ToolbarConfiguration& configuration() const { return configuration_; }
    // The identifiers shown, in order.
    const QStringList& items() const { return items_; }
    // Shows `items` (validated), and nothing else.
    void setItems(const QStringList& items);

    QAction* composeNewPostButton() const { return compose_; }
    QAction* openInBrowserButton() const { return openInBrowser_; }
    QAction* shareButton() const { return share_; }
    QAction* saveButton() const { return save_; }
    QAction* navigateBackButton() const { return back_; }
    QAction* navigateForwardButton() const { return forward_; }
    QAction* voteUpButton() const { return voteUp_; }
    QAction* voteDownButton() const { return voteDown_; }
    QAction* postListNavigateToPreviousPostButton() const { return previousPost_; }
    QAction* postListNavigateToNextPostButton() const { return nextPost_; }
    QLineEdit* searchField() const { return searchField_; }
    // The command of an item, by identifier (the groups' members included); null for spaces,
    // separators, groups and the search field.
    QAction* command(const QString& identifier) const;

    // The pictures are one-colour, in the palette's button text colour, so that they show on a
    // light and on a dark toolbar alike.
    static constexpr qreal toolbarImageSide = 12;
    // A named picture tinted from the palette at the toolbar's size: every window's toolbar.
    static QIcon namedIcon(const NamedImages& images, const char* name);
    // A vote's picture keeps its colour; the plain one takes the toolbar's.
    static QIcon voteIcon(const QImage& image, const QImage& plain);

private:
    QAction* makeCommand(const QString& identifier, const QString& label, const QString& toolTip,
                         const QIcon& icon);
    void addItem(const QString& item);

    ToolbarConfiguration configuration_ = ToolbarConfiguration::mainToolbar();
    QStringList items_;
    QAction* toggleSidebar_;
    QAction* compose_;
    QAction* openInBrowser_;
    QAction* share_;
    QAction* save_;
    QAction* back_;
    QAction* forward_;
    QAction* voteUp_;
    QAction* voteDown_;
    QAction* previousPost_;
    QAction* nextPost_;
    QLineEdit* searchField_;
    QWidgetAction* searchItem_;
    // Spaces and separators of the current arrangement: made anew for each.
    std::vector<QPointer<QAction>> fillers_;
};

}  // namespace Tavrin
