/*
 * Shows a failure's headline and explanation above a row of centred buttons. All buttons start
 * hidden, and each setter calls showWaysOn to recompute their visibility, so the setters can come
 * in any order. A button shows only when a cause is set, the cause or the alsoOffered flags offer
 * its way, and a handler exists.
 */
#include "Tavrin/ui/support/FailureView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace Tavrin {

namespace {

QPushButton* makeButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    // Not auto-default, so Return does not press a button merely because it has focus.
    button->setAutoDefault(false);
    button->hide();
    return button;
}

}  // namespace

FailureView::FailureView(QWidget* parent)
    : QWidget(parent),
      title_(new QLabel(this)),
      explanation_(new QLabel(this)),
      retryButton_(makeButton(tr("Retry"), this)),
      browserButton_(makeButton(tr("Open in Browser"), this)),
      signInButton_(makeButton(tr("Sign In Again"), this)) {
    QFont font = title_->font();
    // The title is 1.3 times the label font, so 10 pt becomes 13 pt.
    font.setPointSizeF(font.pointSizeF() * 1.3);
    font.setWeight(QFont::DemiBold);
    title_->setFont(font);
    for (QLabel* label : {title_, explanation_}) {
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    explanation_->setForegroundRole(QPalette::PlaceholderText);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* button : {retryButton_, browserButton_, signInButton_})
        buttons->addWidget(button);
    buttons->addStretch(1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 16);
    column->addStretch(1);
    column->addWidget(title_);
    column->addWidget(explanation_);
    column->addSpacing(8);
    column->addLayout(buttons);
    column->addStretch(1);
    // The lambdas read handlers_ at click time, so a later setHandlers takes effect without
    // reconnecting.
    connect(retryButton_, &QPushButton::clicked, this, [this] {
        if (handlers_.retry) handlers_.retry();
    });
    connect(browserButton_, &QPushButton::clicked, this, [this] {
        if (handlers_.openInBrowser) handlers_.openInBrowser();
    });
    connect(signInButton_, &QPushButton::clicked, this, [this] {
        if (handlers_.signInAgain) handlers_.signInAgain();
    });
}

void FailureView::setHandlers(Handlers handlers) {
    handlers_ = std::move(handlers);
    showWaysOn();
}

void FailureView::setAlsoOffered(unsigned ways) {
    alsoOffered_ = ways;
    showWaysOn();
}

void FailureView::setCause(const FailureCause& cause) {
    setCause(cause, cause.title());
}

void FailureView::setCause(const FailureCause& cause, const QString& headline) {
    cause_ = cause;
    title_->setText(headline);
    // When the headline differs from the cause's title, the title is kept in the explanation. For
    // example, the headline "Couldn't refresh this feed" with a cause titled "Offline" gives the
    // explanation "Offline. " followed by the cause's explanation.
    explanation_->setText(headline == cause.title()
                              ? cause.explanation()
                              : cause.title() + QStringLiteral(". ") + cause.explanation());
    showWaysOn();
}

void FailureView::showWaysOn() {
    const auto offered = [this](FailureCause::Way way, const std::function<void()>& handler) {
        // With no cause set, every button is hidden. alsoOffered_ is tested bitwise against the
        // way's flag.
        return cause_ && (cause_->offers(way) || (alsoOffered_ & way) != 0) && bool(handler);
    };
    retryButton_->setVisible(offered(FailureCause::retry, handlers_.retry));
    browserButton_->setVisible(offered(FailureCause::openInBrowser, handlers_.openInBrowser));
    signInButton_->setVisible(offered(FailureCause::signInAgain, handlers_.signInAgain));
}

}  // namespace Tavrin
