/*
 * Builds the main window's toolbar from a list of item identifiers. The constructor makes each
 * command once as a QAction owned by the toolbar, wraps the search field in a QWidgetAction, and
 * shows the configuration's default items. setItems can later rebuild the row from a saved or
 * customised list: commands are only taken off and put back, while spacers and separators are made
 * anew and tracked in fillers_ so the next call can delete them. Commands start disabled; the
 * window controller enables the bound ones.
 */
#include "Tavrin/ui/main/MainWindowToolbar.h"

#include <QLineEdit>
#include <QWidgetAction>

#include "Tavrin/ui/support/TintedIcon.h"

namespace Tavrin {

namespace {

// Ours everywhere, so the program looks the same on every desktop, in the palette's colour.
QIcon named(const NamedImages& images, const char* name) {
    return MainWindowToolbar::namedIcon(images, name);
}

// A blank stretch of the toolbar: fixed, or taking what is left.
QWidget* spacer(bool flexible) {
    auto* blank = new QWidget;
    // A flexible spacer expands to take the free width; a fixed one is always 16 pixels.
    if (flexible)
        blank->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    else
        blank->setFixedWidth(16);
    return blank;
}

}  // namespace

QIcon MainWindowToolbar::namedIcon(const NamedImages& images, const char* name) {
    return tintedIcon(images, QString::fromLatin1(name), QPalette::ButtonText, toolbarImageSide);
}

QIcon MainWindowToolbar::voteIcon(const QImage& image, const QImage& plain) {
    // A plain image is tinted to the palette like the other icons; any other image, a cast vote,
    // is shown in its own colours.
    return image == plain ? tintedIcon(image) : QIcon(QPixmap::fromImage(image));
}

MainWindowToolbar::MainWindowToolbar(const NamedImages& images, QAction* toggleSidebar,
                                     QWidget* parent)
    : QToolBar(parent), toggleSidebar_(toggleSidebar) {
    using namespace MainToolbarItem;
    setObjectName(configuration_.name());
    setWindowTitle(tr("Toolbar"));
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Without a context menu the user cannot hide the toolbar or move its items outside the
    // customisation dialog.
    setContextMenuPolicy(Qt::PreventContextMenu);

    compose_ = makeCommand(composeNewPost, tr("Compose"), tr("Compose new post"),
                           named(images, "compose"));
    openInBrowser_ =
        makeCommand(openInBrowser, tr("Open in Browser"), tr("Open current post in a web browser"),
                    named(images, "open-in-browser"));
    share_ = makeCommand(share, tr("Share"), tr("Share"), named(images, "share"));
    save_ =
        makeCommand(save, tr("Save"), tr("Save current post for later"), named(images, "bookmark"));
    back_ = makeCommand(navigateBack, tr("Back"), tr("Go back"), named(images, "navigate-back"));
    forward_ = makeCommand(navigateForward, tr("Forward"), tr("Go forward"),
                           named(images, "navigate-forward"));
    // No icon yet; bindToolbar sets it from the view model's image stream.
    voteUp_ = makeCommand(voteUp, tr("Upvote"), tr("Vote on the current post up"), {});
    voteDown_ = makeCommand(voteDown, tr("Downvote"), tr("Vote on the current post down"), {});
    previousPost_ =
        makeCommand(postListPreviousPost, tr("Previous post"), tr("Show the previous post"),
                    named(images, "navigate-to-previous-post"));
    nextPost_ = makeCommand(postListNextPost, tr("Next post"), tr("Show the next post"),
                            named(images, "navigate-to-next-post"));
    // Nothing enables these: the service offers no such thing to this program yet.
    for (QAction* idle : {compose_, share_, save_, back_, forward_}) idle->setEnabled(false);
    // Bound to the window's state; off until it says otherwise.
    for (QAction* bound : {openInBrowser_, voteUp_, voteDown_, previousPost_, nextPost_})
        bound->setEnabled(false);

    // The search field has no parent here; setDefaultWidget below hands it to searchItem_, which
    // owns it from then on.
    searchField_ = new QLineEdit;
    searchField_->setObjectName(search);
    searchField_->setPlaceholderText(tr("Search"));
    searchField_->setClearButtonEnabled(true);
    searchField_->setMinimumWidth(200);
    searchField_->setMaximumWidth(320);
    searchItem_ = new QWidgetAction(this);
    searchItem_->setObjectName(search);
    searchItem_->setText(tr("Search"));
    searchItem_->setDefaultWidget(searchField_);

    // Last, because addItem looks up commands and searchItem_, which must all exist by now.
    setItems(configuration_.defaultItems());
}

QAction* MainWindowToolbar::makeCommand(const QString& identifier, const QString& label,
                                        const QString& toolTip, const QIcon& icon) {
    auto* action = new QAction(icon, label, this);
    action->setObjectName(identifier);
    action->setIconText(label);
    action->setToolTip(toolTip);
    return action;
}

QAction* MainWindowToolbar::command(const QString& identifier) const {
    // toggleSidebar_ may be null, so it is checked; an unknown identifier gives null.
    for (QAction* action : {toggleSidebar_, compose_, openInBrowser_, share_, save_, back_,
                            forward_, voteUp_, voteDown_, previousPost_, nextPost_})
        if (action && action->objectName() == identifier) return action;
    return nullptr;
}

void MainWindowToolbar::setItems(const QStringList& items) {
    // Commands are only taken off, so their enabled state, icons and connections survive a
    // rebuild.
    for (QAction* action : actions()) removeAction(action);
    // Fillers are deleted instead, because each setItems call makes new ones.
    for (auto& filler : fillers_) delete filler.data();
    fillers_.clear();
    // The validated list is what items() reports and what addItem sees.
    items_ = configuration_.validated(items);
    for (const QString& item : items_) addItem(item);
}

void MainWindowToolbar::addItem(const QString& item) {
    using namespace MainToolbarItem;
    if (item == flexibleSpace || item == space) {
        fillers_.emplace_back(addWidget(spacer(item == flexibleSpace)));
    } else if (item == separator) {
        fillers_.emplace_back(addSeparator());
    } else if (item == toggleSidebar) {
        if (toggleSidebar_) addAction(toggleSidebar_);
    } else if (item == navigationGroup) {
        addActions({back_, forward_});
    } else if (item == votingGroup) {
        addActions({voteUp_, voteDown_});
    } else if (item == postListGroup) {
        addActions({previousPost_, nextPost_});
    } else if (item == search) {
        addAction(searchItem_);
    } else if (QAction* single = command(item)) {
        addAction(single);
    }
}

}  // namespace Tavrin
