/*
 * Implements the Http::Authenticator that signs requests with the bearer token and renews the
 * credential at the token endpoint with the refresh token. refreshCredential posts the refresh
 * grant and decodes the answer on the main scheduler. It builds the renewed credential, publishes
 * the previous and renewed pair on `refreshed_`, and then calls the completion. On failure only
 * the completion hears of it. The subscription is kept in `disposables_`, so it ends with the
 * authenticator.
 */
#include "Threadwork/client/OAuthAuthenticator.h"

#include "Threadwork/ThreadworkLog.h"
#include "Threadwork/client/http/Session.h"

namespace Threadwork {

// The client id is followed by an empty secret: "abc" becomes "Basic " plus the Base64 of "abc:".
QByteArray basicAuthorization(const std::string& clientId) {
    return "Basic " + QByteArray::fromStdString(clientId + ":").toBase64();
}

OAuthAuthenticator::OAuthAuthenticator(std::string userAgent, std::string clientId,
                                       std::string tokenUrl)
    : userAgent_(std::move(userAgent)),
      clientId_(std::move(clientId)),
      tokenUrl_(std::move(tokenUrl)) {}

void OAuthAuthenticator::applyCredential(const OAuthCredential& credential,
                                         Http::HttpRequest& request) {
    request.setHeader("Authorization",
                      QByteArray::fromStdString("Bearer " + credential.accessToken));
}

void OAuthAuthenticator::refreshCredential(const OAuthCredential& credential,
                                           std::shared_ptr<Http::Session> session,
                                           Refreshed completion) {
    // Only the expiry time is logged, never a token.
    threadworkLog().debug("refreshing access token (expiring %{public}@)",
                          debugText(credential.accessTokenExpiresAt));
    Http::HttpRequest request;
    request.url = QUrl(QString::fromStdString(tokenUrl_));
    request.method = "POST";
    request.setHeader("User-Agent", QByteArray::fromStdString(userAgent_));
    request.setHeader("Authorization", basicAuthorization(clientId_));
    // The refresh token goes in as it is, as the service expects.
    request.body = QByteArray::fromStdString("grant_type=refresh_token&refresh_token=" +
                                             credential.refreshToken);
    // The lambda captures the previous credential by value, so the renewed one can reuse its
    // refresh token after this call has returned.
    auto subject = refreshed_;
    session->request(request)
        .responseDecodable<OAuthRefreshResponse>(Basalt::Scheduler::main())
        .subscribe(
            [subject, previous = credential,
             completion](Http::DataResponse<OAuthRefreshResponse> response) mutable {
                // A failed or undecodable answer is logged and passed to the completion, and
                // nothing is sent on the stream.
                if (!response.result) {
                    const auto& error = response.result.error();
                    threadworkLog().error("token refresh failed: %{public}@",
                                          error.humanReadableDescription().value_or("nil"));
                    completion(Basalt::fail(error));
                    return;
                }
                const auto& answer = response.result.value();
                // The refresh answer carries no refresh token, so the old one is kept. Expiry
                // counts from when the answer arrives: expires_in 3600 gives one hour after that
                // moment.
                OAuthCredential renewed{
                    answer.access_token,
                    OAuthCredential::Clock::now() + std::chrono::seconds(answer.expires_in),
                    previous.refreshToken, answer.scope};
                threadworkLog().debug("token refresh succeeded (new one expiring %{public}@)",
                                      debugText(renewed.accessTokenExpiresAt));
                // The pair goes to stream subscribers before the completion runs, so the
                // credential store can record the renewal first.
                subject.send(RefreshedCredential{previous, renewed});
                completion(renewed);
            },
            nullptr)
        .store(disposables_);
}

}  // namespace Threadwork
