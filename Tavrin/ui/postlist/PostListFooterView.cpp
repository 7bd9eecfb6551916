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
    connect(retryButton_, &QPushButton::clicked, this, [this] {
        if (retry_) retry_();
    });
    setState(State::hidden);
}

void PostListFooterView::setState(State state) {
    state_ = state;
    switch (state) {
        case State::hidden:
            hide();
            return;
        case State::failed:
            message_->setText(
                QCoreApplication::translate("PostListFooterView", "Couldn't load more posts."));
            retryButton_->show();
            break;
        case State::endOfFeed:
            message_->setText(QCoreApplication::translate("PostListFooterView", "No more posts"));
            retryButton_->hide();
            break;
    }
    show();
}

}  // namespace Tavrin
