/*
 * A footer widget under the post list that shows one paging state at a time: a centred message
 * label with an optional Retry button, held between two stretches. setState picks the text,
 * tooltip and button visibility for each state and stores the state so state() can report it back.
 * The hidden state hides the whole widget and leaves the label as it was. A Retry click calls
 * whatever callback setRetryClicked stored, or does nothing if none was set.
 */
#include "Tavrin/ui/postlist/PostListFooterView.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace Tavrin {

PostListFooterView::PostListFooterView(QWidget* parent)
    : QWidget(parent), message_(new QLabel), retryButton_(new QPushButton) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->addStretch(1);
    layout->addWidget(message_);
    layout->addWidget(retryButton_);
    layout->addStretch(1);
    message_->setForegroundRole(QPalette::PlaceholderText);
    retryButton_->setText(QCoreApplication::translate("PostListFooterView", "Retry"));
    // The lambda reads retry_ at click time, so a callback set after construction still takes
    // effect.
    connect(retryButton_, &QPushButton::clicked, this, [this] {
        if (retry_) retry_();
    });
    // Starts hidden, matching state_'s default, so the footer takes no room until paging has
    // something to report.
    setState(State::hidden);
}

namespace {

QString uiText(const char* text) {
    return QCoreApplication::translate("PostListFooterView", text);
}

// Joins a headline and an optional cause: "Couldn't load more posts" with a cause titled "Timed
// out" gives "Couldn't load more posts: Timed out."; without a cause only the full stop is added.
QString withCause(const QString& headline, const std::optional<FailureCause>& cause) {
    if (!cause) return headline + QLatin1Char('.');
    return headline + QStringLiteral(": ") + cause->title() + QLatin1Char('.');
}

}  // namespace

void PostListFooterView::setState(State state, std::optional<FailureCause> cause) {
    state_ = state;
    switch (state) {
        case State::hidden:
            // Returns before show() and leaves the label and button untouched; the next visible
            // state sets them again.
            hide();
            return;
        case State::failed:
            message_->setText(withCause(uiText("Couldn't load more posts"), cause));
            message_->setToolTip(cause ? cause->explanation() : QString());
            retryButton_->show();
            break;
        case State::refreshing:
            message_->setText(uiText("Refreshing\u2026"));
            message_->setToolTip({});
            retryButton_->hide();
            break;
        case State::refreshFailed:
            message_->setText(withCause(uiText("Couldn't refresh this feed"), cause));
            message_->setToolTip(cause ? cause->explanation() : QString());
            retryButton_->show();
            break;
        case State::endOfFeed:
            message_->setText(uiText("No more posts"));
            message_->setToolTip({});
            retryButton_->hide();
            break;
    }
    show();
}

}  // namespace Tavrin
