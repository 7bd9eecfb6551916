#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "Basalt/stream/Cancellable.h"
#include "Tavrin/store/RedditStore.h"
#include "Tavrin/ui/onboarding/BrowserOpener.h"
#include "Tavrin/ui/support/BaseView.h"
#include "Tavrin/ui/support/Dependencies.h"
#include "Threadwork/client/RedditApiServiceType.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace Tavrin {

class ProgressIndicatorView;
class TintedImageView;

// The sign-in page: sends the user to the service's authorisation page in the browser, and
// completes the sign-in when the browser calls back with the state and code.
class SignInViewController : public BaseView {
    Q_OBJECT

public:
    using Dependencies = Tavrin::Dependencies<Threadwork::HasRedditApiService, HasRedditStore>;
    static constexpr const char* redirectUrl = "tavrin://auth/callback";

    explicit SignInViewController(Dependencies dependencies,
                                  BrowserOpener openBrowser = systemBrowserOpener(),
                                  QWidget* parent = nullptr);

    // "Open Browser": a fresh state, then the authorisation page in the browser.
    void sendSignInRequest();
    // The callback's values: checked against the latest request's state, then exchanged.
    void handleAuthCallback(const QString& state, const QString& code);

    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    void setErrorMessage(std::optional<QString> message);
    // The latest request's state; empty before the first.
    const std::string& state() const { return state_; }

    // Runs once the account is stored: the window controller closes its window.
    std::function<void()> signInCompleted;

    QWidget* stackView() const { return stackView_; }
    QLabel* titleLabel() const { return titleLabel_; }
    QLabel* subtitleLabel() const { return subtitleLabel_; }
    QWidget* aboveImageSpacerView() const { return aboveImageSpacerView_; }
    TintedImageView* imageView() const { return imageView_; }
    QWidget* belowImageSpacerView() const { return belowImageSpacerView_; }
    QLabel* errorLabel() const { return errorLabel_; }
    QLabel* buttonExplainerLabel() const { return buttonExplainerLabel_; }
    QPushButton* openInBrowserButton() const { return openInBrowserButton_; }
    BaseView* loadingFullscreenView() const { return loadingFullscreenView_; }
    ProgressIndicatorView* loadingIndicator() const { return loadingIndicator_; }
    // Shown when no browser could be opened: the address to open by hand, and a copy button.
    QWidget* manualAddressView() const { return manualAddressView_; }
    QLineEdit* manualAddressField() const { return manualAddressField_; }
    QPushButton* copyAddressButton() const { return copyAddressButton_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildManualAddressView();
    void showLoading(bool loading);
    void completeSignIn(const Threadwork::OAuthCodeExchangeResponse& response);

    Dependencies dependencies_;
    BrowserOpener openBrowser_;
    std::optional<QString> errorMessage_;
    std::string state_;
    Basalt::DisposeBag disposables_;

    QWidget* stackView_;
    QLabel* titleLabel_;
    QLabel* subtitleLabel_;
    QWidget* aboveImageSpacerView_;
    TintedImageView* imageView_;
    QWidget* belowImageSpacerView_;
    QLabel* errorLabel_;
    QLabel* buttonExplainerLabel_;
    QPushButton* openInBrowserButton_;
    QWidget* manualAddressView_;
    QLineEdit* manualAddressField_;
    QPushButton* copyAddressButton_;
    BaseView* loadingFullscreenView_;
    ProgressIndicatorView* loadingIndicator_;
};

}  // namespace Tavrin
