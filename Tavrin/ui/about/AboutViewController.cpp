/*
 * Builds the About view as a column of icon, name, version and two credit lines, all Qt children
 * of the view. The credit label's links go through a LinkOpener built from the configured web base
 * address rather than being opened by Qt, and hovering one shows that opener's description of the
 * target. The view's width is fixed, so its height follows from the wrapped text.
 */
#include "Tavrin/ui/about/AboutViewController.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

#include "Tavrin/presentation/NamedImages.h"
#include "Tavrin/ui/support/LinkOpener.h"
#include "TavrinConfig.h"

namespace Tavrin {
namespace {

constexpr int iconSide = 60;

QLabel* makeSmallLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = QApplication::font();
    // The font is three points below the application font, but never under 6: 13pt becomes 10pt
    // and 8pt becomes 6pt.
    font.setPointSizeF(qMax(6.0, font.pointSizeF() - 3));
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    // TextBrowserInteraction makes the label's links clickable and its text selectable.
    label->setTextInteractionFlags(Qt::TextBrowserInteraction);
    return label;
}

}  // namespace

AboutViewController::AboutViewController(Dependencies dependencies, QWidget* parent)
    : BaseView(BaseView::windowBackground(), parent), dependencies_(std::move(dependencies)) {
    const auto bundle = dependencies_.get<HasBundleService>().bundleService();

    appIconImageView_ = new QLabel(this);
    appIconImageView_->setFixedSize(iconSide, iconSide);
    // The icon is drawn at the view's device pixel ratio so it stays sharp on dense screens; the
    // light scheme is used whatever the system scheme.
    appIconImageView_->setPixmap(QPixmap::fromImage(
        NamedImages::fromResources().image(QStringLiteral("app-icon"), QSizeF(iconSide, iconSide),
                                           ColorScheme::light, devicePixelRatioF())));
    appNameLabel_ = new QLabel(QStringLiteral("Tavrin"), this);
    QFont bold = QApplication::font();
    bold.setBold(true);
    appNameLabel_->setFont(bold);
    appNameLabel_->setAlignment(Qt::AlignCenter);
    appVersionLabel_ = makeSmallLabel(tr("Version %1 (%2)")
                                          .arg(QString::fromStdString(bundle->shortVersion()),
                                               QString::fromStdString(bundle->buildNumber())),
                                      this);
    copyrightLabel_ = makeSmallLabel(tr("Copyright © 2026 the Tavrin developers."), this);
    appIconCopyrightLabel_ = makeSmallLabel(
        tr("Icon drawn by <a href=\"https://tavrin.app/people\">the Tavrin developers</a>, "
           "<a href=\"https://tavrin.app/artwork\">source</a>."),
        this);
    appIconCopyrightLabel_->setTextFormat(Qt::RichText);
    // With external opening off, Qt emits linkActivated instead, and the lambda below hands the
    // link to the opener with the label as context.
    appIconCopyrightLabel_->setOpenExternalLinks(false);
    const LinkOpener links(LinkPolicy(QUrl(QString::fromUtf8(TavrinConfig::webBaseUrl))));
    connect(appIconCopyrightLabel_, &QLabel::linkActivated, this,
            [this, links](const QString& link) { links.open(link, appIconCopyrightLabel_); });
    // Qt reports an empty link when the pointer leaves one, and that clears the tooltip.
    connect(appIconCopyrightLabel_, &QLabel::linkHovered, this, [this, links](const QString& link) {
        appIconCopyrightLabel_->setToolTip(link.isEmpty() ? QString()
                                                          : links.policy().describe(QUrl(link)));
    });

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(20, 20, 20, 20);
    stack->setSpacing(6);
    stack->addWidget(appIconImageView_, 0, Qt::AlignHCenter);
    stack->addWidget(appNameLabel_);
    stack->addWidget(appVersionLabel_);
    stack->addWidget(copyrightLabel_);
    stack->addWidget(appIconCopyrightLabel_);
    // The width is fixed so that the window can derive its height from the wrapped lines.
    setFixedWidth(contentWidth);
}

}  // namespace Tavrin
