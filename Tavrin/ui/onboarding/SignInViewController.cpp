/*
 * Builds the sign-in page and runs its authorisation flow. The "Open Browser" button makes a fresh
 * random state and asks the Reddit API service for an authorisation address. That address goes to
 * the browser opener and, whether or not it opened, into a read-only field that is shown only when
 * opening failed. handleAuthCallback then checks the returned state against the stored one, clears
 * it, and exchanges the code while a full-page loading overlay covers the page. On success the
 * credential is set, an account is inserted and signInCompleted runs; on failure the error's
 * description goes to the error label.
 */
#include "Tavrin/ui/onboarding/SignInViewController.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QUuid>
#include <QVBoxLayout>

#include "Tavrin/sync/AccountService.h"
#include "Tavrin/ui/onboarding/OnboardingStyle.h"
#include "Tavrin/ui/support/ProgressIndicatorView.h"
#include "Tavrin/ui/support/TintedImageView.h"

namespace Tavrin {

using namespace OnboardingStyle;
using Threadwork::OAuthScope;

// Every widget is created with stackView_, manualAddressView_, loadingFullscreenView_ or this page
// as its parent, so Qt deletes them with the page and the raw pointer members are never freed by
// hand.
SignInViewController::SignInViewController(Dependencies dependencies, BrowserOpener openBrowser,
                                           QWidget* parent)
    : BaseView(BaseView::named(QStringLiteral("background-color")), parent),
      dependencies_(std::move(dependencies)),
      openBrowser_(std::move(openBrowser)) {
    stackView_ = new QWidget(this);
    titleLabel_ = makeLabel(tr("Connect Reddit"), 30, QFont::Light, stackView_);
    subtitleLabel_ = makeLabel(tr("Your data and credentials are stored securely on your device."),
                               0, QFont::Normal, stackView_);
    aboveImageSpacerView_ = new QWidget(stackView_);
    imageView_ = new TintedImageView(NamedImages::fromResources(), QStringLiteral("person2"),
                                     ColorRole::systemBlue, stackView_);
    belowImageSpacerView_ = new QWidget(stackView_);
    // Hidden until setErrorMessage is given a value; selectable with the mouse so the message can
    // be copied.
    errorLabel_ = makeLabel(QString(), -2, QFont::Normal, stackView_);
    errorLabel_->setWordWrap(true);
    errorLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    errorLabel_->hide();
    // Applied here and again on every palette change in changeEvent, so the colour follows the
    // palette.
    applyErrorTextColor(*errorLabel_);
    buttonExplainerLabel_ =
        makeLabel(tr("Open your browser to give Tavrin permission to access your Reddit account."),
                  0, QFont::Normal, stackView_);
    buttonExplainerLabel_->setWordWrap(true);
    openInBrowserButton_ = makeButton(tr("Open Browser"), stackView_);
    // Must run before the layout below, which adds manualAddressView_, the widget this call
    // creates.
    buildManualAddressView();

    auto* stack = new QVBoxLayout(stackView_);
    stack->setContentsMargins(sideMargin, verticalMargin, sideMargin, verticalMargin);
    stack->setSpacing(stackSpacing);
    stack->addWidget(titleLabel_, 0, Qt::AlignHCenter);
    stack->addWidget(subtitleLabel_, 0, Qt::AlignHCenter);
    // The spacers share the room around the picture equally.
    stack->addWidget(aboveImageSpacerView_, 1);
    stack->addWidget(imageView_, 0, Qt::AlignHCenter);
    stack->addWidget(belowImageSpacerView_, 1);
    stack->addWidget(errorLabel_);
    stack->addWidget(buttonExplainerLabel_);
    stack->addWidget(openInBrowserButton_, 0, Qt::AlignHCenter);
    stack->addWidget(manualAddressView_);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(stackView_);

    // Above everything else, filling the page.
    loadingFullscreenView_ =
        new BaseView(BaseView::named(QStringLiteral("background-color")), this);
    // The overlay is in no layout: resizeEvent stretches it over the whole page, and showLoading
    // raises it above the stack.
    loadingFullscreenView_->hide();
    loadingIndicator_ = new ProgressIndicatorView(loadingFullscreenView_);
    loadingIndicator_->applySquareSize();
    auto* overlay = new QGridLayout(loadingFullscreenView_);
    overlay->addWidget(loadingIndicator_, 0, 0, Qt::AlignCenter);

    // Each click replaces state_, so only the callback for the latest request passes the check in
    // handleAuthCallback.
    connect(openInBrowserButton_, &QPushButton::clicked, this, [this] { sendSignInRequest(); });
}

// Two-row grid: the explainer spans both columns, then the field sits beside its Copy button. The
// view starts hidden; sendSignInRequest shows it only when the browser opener reports failure.
void SignInViewController::buildManualAddressView() {
    manualAddressView_ = new QWidget(stackView_);
    auto* explainer = makeLabel(tr("No web browser could be opened. Open this address in your "
                                   "browser to continue:"),
                                -2, QFont::Normal, manualAddressView_);
    explainer->setWordWrap(true);
    manualAddressField_ = new QLineEdit(manualAddressView_);
    manualAddressField_->setReadOnly(true);
    copyAddressButton_ = new QPushButton(tr("Copy"), manualAddressView_);
    auto* layout = new QGridLayout(manualAddressView_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(explainer, 0, 0, 1, 2);
    layout->addWidget(manualAddressField_, 1, 0);
    layout->addWidget(copyAddressButton_, 1, 1);
    manualAddressView_->hide();
    // Copies the field's current text, which is the address from the latest request.
    connect(copyAddressButton_, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(manualAddressField_->text()); });
}

// nullopt hides the label and empties its text; any value shows the label with that text.
void SignInViewController::setErrorMessage(std::optional<QString> message) {
    errorMessage_ = std::move(message);
    errorLabel_->setVisible(errorMessage_.has_value());
    errorLabel_->setText(errorMessage_.value_or(QString()));
}

void SignInViewController::sendSignInRequest() {
    // A new UUID, without braces, for each request; it travels with the authorisation address and
    // must come back unchanged in the callback.
    state_ = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    const QUrl address = dependencies_.get<Threadwork::HasRedditApiService>().redditApi()->authUrl(
        state_, redirectUrl,
        {OAuthScope::identity, OAuthScope::read, OAuthScope::mysubreddits, OAuthScope::vote});
    // An empty opener counts as a failure, so the manual address is shown. The field is filled
    // either way, so Copy always holds the latest address.
    const bool opened = openBrowser_ && openBrowser_(address);
    manualAddressField_->setText(address.toString(QUrl::FullyEncoded));
    manualAddressView_->setVisible(!opened);
}

void SignInViewController::handleAuthCallback(const QString& state, const QString& code) {
    // Without a request of ours there is no state to match: a callback then is not one we
    // asked for, whatever it carries.
    if (state_.empty() || state.toStdString() != state_) {
        setErrorMessage(tr("Internal error, got unexpected state."));
        return;
    }
    // Single use: the same address handed back again (a reload, a replay) starts nothing.
    state_.clear();
    // The overlay stays up until one of the two handlers below turns it off.
    showLoading(true);
    auto api = dependencies_.get<Threadwork::HasRedditApiService>().redditApi();
    // The exchange may finish after the page is destroyed. The QPointer is then null, and each
    // handler checks it before touching the page.
    QPointer<SignInViewController> page(this);
    // Results are delivered on the main scheduler because the handlers touch widgets; the
    // subscription is kept in disposables_.
    api->authExchangeCode(code.toStdString(), redirectUrl)
        .receiveOn(Basalt::Scheduler::main())
        .subscribe(
            [page](Threadwork::OAuthCodeExchangeResponse response) {
                if (!page) return;
                page->completeSignIn(response);
                // completeSignIn runs signInCompleted, which may close the window and destroy this
                // page, hence the second check.
                if (page) page->showLoading(false);
            },
            [page](Threadwork::RedditError error) {
                if (!page) return;
                page->showLoading(false);
                page->setErrorMessage(QString::fromStdString(error.localizedDescription()));
            })
        .store(disposables_);
}

void SignInViewController::completeSignIn(const Threadwork::OAuthCodeExchangeResponse& response) {
    dependencies_.get<Threadwork::HasRedditApiService>().redditApi()->setCredential(
        Threadwork::OAuthCredential::fromCodeExchange(response));
    // The credential first: whoever sees the account appear finds the client signed in.
    AccountService(dependencies_.get<HasRedditStore>().redditStore()).insertAccount();
    // Runs last, once the credential is set and the account stored; it is skipped when unset.
    if (signInCompleted) signInCompleted();
}

void SignInViewController::showLoading(bool loading) {
    loadingFullscreenView_->setVisible(loading);
    // Raised on every call so that, whenever shown, it lies above its sibling stackView_.
    loadingFullscreenView_->raise();
    loadingIndicator_->setVisible(loading);
    if (loading)
        loadingIndicator_->startAnimation();
    else
        loadingIndicator_->stopAnimation();
}

void SignInViewController::resizeEvent(QResizeEvent* event) {
    BaseView::resizeEvent(event);
    // The overlay sits outside every layout, so it is resized by hand to the page's full
    // rectangle.
    loadingFullscreenView_->setGeometry(rect());
}

void SignInViewController::changeEvent(QEvent* event) {
    BaseView::changeEvent(event);
    // The error colour is set by hand, so it is reapplied whenever the palette changes.
    if (event->type() == QEvent::PaletteChange) applyErrorTextColor(*errorLabel_);
}

}  // namespace Tavrin
