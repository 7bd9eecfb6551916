#include "Tavrin/ui/main/MainWindowToolbar.h"

#include <QApplication>
#include <QLineEdit>
#include <QPalette>
#include <QStyle>
#include <QWidgetAction>

namespace Tavrin {

namespace {

// The desktop theme's icon when it has one, else ours.
QIcon themed(const char* themeName, const QIcon& fallback) {
    return QIcon::fromTheme(QString::fromLatin1(themeName), fallback);
}

QIcon standard(QStyle::StandardPixmap pixmap) {
    return QApplication::style()->standardIcon(pixmap);
}

QIcon named(const NamedImages& images, const char* name) {
    const QString imageName = QString::fromLatin1(name);
    const qreal side = MainWindowToolbar::toolbarImageSide;
    const QSizeF size =
        images.naturalSize(imageName).scaled(QSizeF(side, side), Qt::KeepAspectRatio);
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1;
    return QIcon(QPixmap::fromImage(MainWindowToolbar::templateImage(
        images.image(imageName, size, ColorScheme::light, ratio))));
}

// A blank stretch of the toolbar: fixed, or taking what is left.
QWidget* spacer(bool flexible) {
    auto* blank = new QWidget;
    if (flexible)
        blank->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    else
        blank->setFixedWidth(16);
    return blank;
}

}  // namespace

QImage MainWindowToolbar::templateImage(const QImage& image) {
    return tintedSilhouette(image, QGuiApplication::palette().color(QPalette::ButtonText));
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
    setContextMenuPolicy(Qt::PreventContextMenu);

    compose_ = makeCommand(composeNewPost, tr("Compose"), tr("Compose new post"),
                           themed("document-new", standard(QStyle::SP_FileIcon)));
    openInBrowser_ =
        makeCommand(openInBrowser, tr("Open in Browser"), tr("Open current post in a web browser"),
                    themed("internet-web-browser", named(images, "browser-small")));
    share_ = makeCommand(share, tr("Share"), tr("Share"),
                         themed("emblem-shared", standard(QStyle::SP_DialogOpenButton)));
    save_ = makeCommand(save, tr("Save"), tr("Save current post for later"),
                        themed("bookmark-new", standard(QStyle::SP_DialogSaveButton)));
    back_ = makeCommand(navigateBack, tr("Back"), tr("Go back"),
                        themed("go-previous", standard(QStyle::SP_ArrowBack)));
    forward_ = makeCommand(navigateForward, tr("Forward"), tr("Go forward"),
                           themed("go-next", standard(QStyle::SP_ArrowForward)));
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
    for (QAction* action : {toggleSidebar_, compose_, openInBrowser_, share_, save_, back_,
                            forward_, voteUp_, voteDown_, previousPost_, nextPost_})
        if (action && action->objectName() == identifier) return action;
    return nullptr;
}

void MainWindowToolbar::setItems(const QStringList& items) {
    for (QAction* action : actions()) removeAction(action);
    for (auto& filler : fillers_) delete filler.data();
    fillers_.clear();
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
