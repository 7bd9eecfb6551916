#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "Basalt/stream/Cancellable.h"
#include "Tavrin/store/RedditRecords.h"
#include "Tavrin/sync/RedditServiceType.h"
#include "Tavrin/ui/support/Dependencies.h"

class QLabel;

namespace Tavrin {

class FailureView;
class ProgressIndicatorView;

// The pane's look when it shows no post: a large, light, centred line of text.
QLabel* makePaneMessageLabel(const QString& text, QWidget* parent);

// "No posts selected".
class PostDetailEmptyViewController : public QWidget {
    Q_OBJECT

public:
    explicit PostDetailEmptyViewController(QWidget* parent = nullptr);
    QLabel* textField() const { return textField_; }

private:
    QLabel* textField_;
};

// Fetches a post known only by its identifier, showing "Loading…" meanwhile. A failure is
// printed and shown with its cause, Retry and Open in Browser.
class PostDetailLoadingViewController : public QWidget {
    Q_OBJECT

public:
    using Dependencies = Tavrin::Dependencies<HasRedditService>;

    PostDetailLoadingViewController(std::string postId, Dependencies dependencies,
                                    QWidget* parent = nullptr);

    std::function<void(const RedditPost&)> didFinishLoading;
    const std::string& postId() const { return postId_; }
    ProgressIndicatorView* loadingIndicator() const { return loadingIndicator_; }
    FailureView* failureView() const { return failure_; }
    // The post's page on the web site.
    QUrl webUrl() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void load();
    void showLoading();
    void showFailure(const Threadwork::RedditError& error);

    Dependencies dependencies;
    std::string postId_;
    ProgressIndicatorView* loadingIndicator_;
    QLabel* textField_;
    FailureView* failure_;
    bool started_ = false;
    Basalt::DisposeBag disposables;
};

}  // namespace Tavrin
