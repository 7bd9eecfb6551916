#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace Tavrin {

// The line under the list that says how paging stands: nothing while more may come, a failed
// page with a retry button, or the end of the feed.
class PostListFooterView : public QWidget {
    Q_OBJECT

public:
    enum class State { hidden, failed, endOfFeed };

    explicit PostListFooterView(QWidget* parent = nullptr);

    State state() const { return state_; }
    void setState(State state);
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
