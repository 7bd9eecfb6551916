/*
 * Builds the mini toolbar above the post list, with a sort pop-up on the left and a reload tool
 * button on the right, and forwards their actions to callbacks the owner sets. The sort callback
 * is handed straight to the pop-up. Reload clicks go through a stored function, which may be set
 * after construction.
 */
#include "Tavrin/ui/postlist/PostListToolbarView.h"

#include <QCoreApplication>
#include <QIcon>

#include "Tavrin/presentation/NamedImages.h"

namespace Tavrin {
namespace {

// The desktop's refresh icon, or our own arrow in the palette's text colour.
QIcon reloadIcon(const QPalette& palette) {
    QIcon themed = QIcon::fromTheme(QStringLiteral("view-refresh"));
    // The theme's icon is used when the desktop provides one; otherwise the bundled reload image
    // is tinted to the button text colour so it follows the palette.
    if (!themed.isNull()) return themed;
    const NamedImages images = NamedImages::fromResources();
    const QImage shape = images.image(QStringLiteral("reload"), QSizeF(16, 16));
    return QIcon(QPixmap::fromImage(tintedSilhouette(shape, palette.color(QPalette::ButtonText))));
}

}  // namespace

PostListToolbarView::PostListToolbarView(QWidget* parent)
    : MiniToolbar(parent),
      sortOrderPopUp_(new SortOrderPopupButton),
      reloadButton_(new QToolButton) {
    reloadButton_->setIcon(reloadIcon(palette()));
    reloadButton_->setIconSize(QSize(16, 16));
    reloadButton_->setAutoRaise(true);
    // Without focus, clicking reload leaves keyboard focus where it was.
    reloadButton_->setFocusPolicy(Qt::NoFocus);
    reloadButton_->setToolTip(QCoreApplication::translate("PostListToolbarView", "Reload"));
    connect(reloadButton_, &QToolButton::clicked, this, [this] {
        if (reloadClicked_) reloadClicked_();
    });
    setLeftItems({sortOrderPopUp_});
    setRightItems({reloadButton_});
}

void PostListToolbarView::setSortOrderChanged(std::function<void(const SortOrder&)> changed) {
    sortOrderPopUp_->setSortOrderChanged(std::move(changed));
}

}  // namespace Tavrin
