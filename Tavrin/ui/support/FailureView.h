#pragma once

#include <QWidget>
#include <functional>

#include "Tavrin/presentation/FailureCause.h"

class QLabel;
class QPushButton;

namespace Tavrin {

// What a screen shows in place of what could not be fetched: the cause's headline and
// explanation, and the buttons of the ways on it offers that the screen can take. Centred in
// the room it is given.
class FailureView : public QWidget {
    Q_OBJECT

public:
    explicit FailureView(QWidget* parent = nullptr);

    // The ways on the screen can take; a way the cause offers without a handler shows no button.
    struct Handlers {
        std::function<void()> retry;
        std::function<void()> openInBrowser;
        std::function<void()> signInAgain;
    };
    void setHandlers(Handlers handlers);
    // Ways this screen offers whatever the cause (FailureCause::Way flags).
    void setAlsoOffered(unsigned ways);
    void setCause(const FailureCause& cause);
    // A headline of the screen's own ("Couldn't refresh this feed") above the cause's words.
    void setCause(const FailureCause& cause, const QString& headline);

    const std::optional<FailureCause>& cause() const { return cause_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* explanationLabel() const { return explanation_; }
    QPushButton* retryButton() const { return retryButton_; }
    QPushButton* openInBrowserButton() const { return browserButton_; }
    QPushButton* signInAgainButton() const { return signInButton_; }

private:
    void showWaysOn();

    std::optional<FailureCause> cause_;
    Handlers handlers_;
    unsigned alsoOffered_ = FailureCause::none;
    QLabel* title_;
    QLabel* explanation_;
    QPushButton* retryButton_;
    QPushButton* browserButton_;
    QPushButton* signInButton_;
};

}  // namespace Tavrin
