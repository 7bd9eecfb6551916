#pragma once

#include <QWidget>

#include <functional>
#include <optional>

#include "Tavrin/presentation/FailureCause.h"

class QLabel;
class QPushButton;

namespace Tavrin {

// The line under the list that says how paging stands: nothing while more may come, a failed
// page with its cause and a retry button, the end of the feed, or a reload under way or failed
// while the posts shown before stay.
class PostListFooterView : public QWidget {
    Q_OBJECT

public:
    enum class State { hidden, failed, endOfFeed, refreshing, refreshFailed };

    explicit PostListFooterView(QWidget* parent = nullptr);

    State state() const { return state_; }
    // The cause says why a page or a reload failed.
    void setState(State state, std::optional<FailureCause> cause = std::nullopt);
    void setRetryClicked(std::function<void()> retry) { retry_ = std::move(retry); }

    QLabel* messageLabel() const { return message_; }
    QPushButton* retryButton() const { return retryButton_; }

private:
    State state_ = State::hidden;
    QLabel* message_;
    QPushButton* retryButton_;
    std::function<void()> retry_;
};

}  // namespace Tavrin
