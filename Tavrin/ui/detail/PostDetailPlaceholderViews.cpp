/*
 * Builds the two placeholder panes and the large message label both use. The empty pane is a
 * single centred label. The loading pane stacks a spinner, a "Loading…" label and a hidden failure
 * view between two stretches. It starts its fetch the first time it is shown, switches between the
 * spinner with its label and the failure view as the fetch runs, and hands a loaded post to
 * didFinishLoading. The failure view's Retry runs the same fetch again, and its Open in Browser
 * opens webUrl.
 */
#include "Tavrin/ui/detail/PostDetailPlaceholderViews.h"

#include <QLabel>
#include <QVBoxLayout>

#include <cstdio>

#include "Tavrin/ui/support/FailureView.h"
#include "Tavrin/ui/support/LinkOpener.h"
#include "Tavrin/ui/support/ProgressIndicatorView.h"
#include "TavrinConfig.h"

namespace Tavrin {

QLabel* makePaneMessageLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    // Fifteen points above the inherited size: a 13-point font gives a 28-point label.
    font.setPointSizeF(font.pointSizeF() + 15);
    font.setWeight(QFont::Light);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    // The text cannot be selected or clicked.
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    QPalette palette = label->palette();
    // Drawn in the palette's placeholder colour, not the usual text colour.
    palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    label->setPalette(palette);
    return label;
}

namespace {

void fillWithBase(QWidget& pane) {
    // Without auto-fill the Base background role is not painted.
    pane.setAutoFillBackground(true);
    pane.setBackgroundRole(QPalette::Base);
}

}  // namespace

PostDetailEmptyViewController::PostDetailEmptyViewController(QWidget* parent) : QWidget(parent) {
    fillWithBase(*this);
    textField_ = makePaneMessageLabel(tr("No posts selected"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(textField_, 0, Qt::AlignCenter);
}

PostDetailLoadingViewController::PostDetailLoadingViewController(std::string postId,
                                                                 Dependencies dependencies,
                                                                 QWidget* parent)
    : QWidget(parent), dependencies(std::move(dependencies)), postId_(std::move(postId)) {
    fillWithBase(*this);
    loadingIndicator_ = new ProgressIndicatorView(this);
    loadingIndicator_->applySquareSize();
    loadingIndicator_->show();
    loadingIndicator_->startAnimation();
    textField_ = makePaneMessageLabel(tr("Loading\u2026"), this);
    failure_ = new FailureView(this);
    failure_->setAlsoOffered(FailureCause::retry | FailureCause::openInBrowser);
    // Handlers in order: retry, open in browser, and a third left empty.
    failure_->setHandlers({[this] { load(); },
                           [this] {
                               // The link opener is made on the spot, with a policy built from the
                               // configured web base URL.
                               LinkOpener(
                                   LinkPolicy(QUrl(QString::fromUtf8(TavrinConfig::webBaseUrl))))
                                   .open(webUrl(), this);
                           },
                           {}});
    failure_->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(loadingIndicator_, 0, Qt::AlignHCenter);
    layout->addWidget(textField_, 0, Qt::AlignHCenter);
    layout->addWidget(failure_);
    layout->addStretch(1);
}

QUrl PostDetailLoadingViewController::webUrl() const {
    // An identifier is "t3_abc" or "abc"; the site finds a post by the part after the kind.
    const auto separator = postId_.find('_');
    // "t3_abc" has its separator at 2 and yields "abc"; "abc" has none (npos) and is used whole.
    const std::string id = separator == std::string::npos ? postId_ : postId_.substr(separator + 1);
    QUrl url(QString::fromUtf8(TavrinConfig::webBaseUrl));
    // setPath replaces any path of the base URL, giving "/comments/abc/" for the example above.
    url.setPath(QStringLiteral("/comments/%1/").arg(QString::fromStdString(id)));
    return url;
}

void PostDetailLoadingViewController::showLoading() {
    failure_->hide();
    loadingIndicator_->show();
    loadingIndicator_->startAnimation();
    textField_->show();
}

void PostDetailLoadingViewController::showFailure(const Threadwork::RedditError& error) {
    loadingIndicator_->stopAnimation();
    loadingIndicator_->hide();
    textField_->hide();
    failure_->setCause(FailureCause::of(error), tr("Couldn't open this post"));
    failure_->show();
}

void PostDetailLoadingViewController::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // exchange returns the old flag, so only the first show starts a fetch; hiding and showing the
    // pane later does not fetch again.
    if (!std::exchange(started_, true)) load();
}

void PostDetailLoadingViewController::load() {
    // Cancelling first drops any earlier request still running, so a retry never sees two results.
    disposables.cancelAll();
    showLoading();
    dependencies.get<HasRedditService>()
        .redditService()
        ->loadPost(postId_)
        .subscribe(
            [this](const RedditPost& post) {
                // The pane may take this view away from inside the call.
                auto finish = didFinishLoading;
                // With no handler set, the loaded post is dropped.
                if (finish) finish(post);
            },
            [this](const Threadwork::RedditError& error) {
                std::printf("Failed to fetch post: %s\n", error.localizedDescription().c_str());
                // Flushed so the line appears at once even when stdout is buffered.
                std::fflush(stdout);
                showFailure(error);
            })
        .store(disposables);
}

}  // namespace Tavrin
