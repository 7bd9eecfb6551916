/*
 * Attaches the credential to each request passing through adapt and holds requests back while the
 * credential is still unknown or a refresh is under way. Held requests sit in waiting_ and go back
 * through adapt once setCredential, clearCredential, credentialLoaded or refreshFinished releases
 * them, so each one re-checks the state it finds. One mutex guards the credential, the flags, the
 * queue and the refresh times. Completions and authenticator refreshes are always called after the
 * lock is released.
 */
#include "Threadwork/client/http/AuthenticationInterceptor.h"

namespace Threadwork::Http {

AuthenticationInterceptor::AuthenticationInterceptor(std::shared_ptr<Authenticator> authenticator,
                                                     std::optional<OAuthCredential> credential,
                                                     std::shared_ptr<Session> session,
                                                     MonotonicClock clock)
    : authenticator_(std::move(authenticator)),
      session_(std::move(session)),
      clock_(std::move(clock)),
      credential_(std::move(credential)) {}

AuthenticationInterceptor::AuthenticationInterceptor(std::shared_ptr<Authenticator> authenticator,
                                                     std::shared_ptr<Session> session,
                                                     MonotonicClock clock)
    : AuthenticationInterceptor(std::move(authenticator), std::nullopt, std::move(session),
                                std::move(clock)) {
    // The delegated constructor leaves credentialKnown_ at its default of true, so the flag is
    // cleared only here; adapt then queues every request until a credential arrives.
    credentialKnown_ = false;
}

std::optional<OAuthCredential> AuthenticationInterceptor::credential() const {
    std::lock_guard lock(mutex_);
    return credential_;
}

void AuthenticationInterceptor::setCredential(OAuthCredential credential) {
    std::vector<Waiting> released;
    {
        std::lock_guard lock(mutex_);
        credential_ = std::move(credential);
        credentialKnown_ = true;
        // Requests held for a refresh go when it ends, with this credential.
        if (!refreshing_) released.swap(waiting_);
    }
    // Empty while a refresh runs; refreshFinished then sees credential_ differ from the credential
    // it refreshed and re-adapts the queue with this one.
    adaptAgain(std::move(released));
}

void AuthenticationInterceptor::clearCredential() {
    std::vector<Waiting> released;
    {
        std::lock_guard lock(mutex_);
        credential_.reset();
        credentialKnown_ = true;
        if (!refreshing_) released.swap(waiting_);
    }
    // A request waiting behind a refresh fails later with the missing-credential reason, because
    // refreshFinished finds credential_ empty, treats it as replaced and re-adapts.
    adaptAgain(std::move(released));
}

void AuthenticationInterceptor::credentialLoaded(std::optional<OAuthCredential> credential) {
    std::vector<Waiting> released;
    {
        std::lock_guard lock(mutex_);
        if (credentialKnown_) return;
        credential_ = std::move(credential);
        credentialKnown_ = true;
        // Released without checking refreshing_: adapt starts a refresh only once the credential
        // is known, so none can be under way here.
        released.swap(waiting_);
    }
    adaptAgain(std::move(released));
}

void AuthenticationInterceptor::adaptAgain(std::vector<Waiting> waiting) {
    // Each entry re-enters adapt, so if that starts a new refresh, the later entries queue again
    // in their original order.
    for (auto& w : waiting) adapt(std::move(w.request), std::move(w.completion));
}

void AuthenticationInterceptor::adapt(HttpRequest request, Adapted completion) {
    std::unique_lock lock(mutex_);
    if (refreshing_ || !credentialKnown_) {
        waiting_.push_back({std::move(request), std::move(completion)});
        return;
    }
    if (!credential_) {
        lock.unlock();
        // Completed outside the lock so that a completion which calls back into the interceptor
        // cannot deadlock.
        completion(Basalt::fail(HttpError::adaptation(missingCredentialReason)));
        return;
    }
    if (credential_->requiresRefresh()) {
        waiting_.push_back({std::move(request), std::move(completion)});
        auto refused = startRefreshLocked();
        // A copy taken while locked; refreshFinished compares it with credential_ to detect a
        // replacement made during the refresh.
        const OAuthCredential current = *credential_;
        lock.unlock();
        if (refused) {
            for (auto& w : *refused) {
                w.completion(Basalt::fail(HttpError::adaptation(excessiveRefreshReason)));
            }
            return;
        }
        // Outside the lock: an authenticator that completes at once must not deadlock.
        std::weak_ptr<AuthenticationInterceptor> weak = weak_from_this();
        authenticator_->refreshCredential(
            current, session_, [weak, current](Basalt::Result<OAuthCredential, HttpError> r) {
                // If the interceptor is already destroyed, the result is dropped.
                if (auto self = weak.lock()) self->refreshFinished(current, std::move(r));
            });
        return;
    }
    authenticator_->applyCredential(*credential_, request);
    lock.unlock();
    completion(std::move(request));
}

std::optional<std::vector<AuthenticationInterceptor::Waiting>>
AuthenticationInterceptor::startRefreshLocked() {
    const auto now = clock_();
    // Strictly greater: a refresh exactly 30 s old still counts. With refreshes at 0, 5, 10, 15
    // and 20 s, a sixth at 25 s is refused; at 31 s the first has aged out, leaving 4, so it
    // proceeds.
    while (!refreshTimes_.empty() && now - refreshTimes_.front() > refreshWindow)
        refreshTimes_.pop_front();
    if (int(refreshTimes_.size()) >= maximumRefreshesInWindow) {
        std::vector<Waiting> refused;
        refused.swap(waiting_);
        // The whole queue, including the request that triggered this attempt, fails with
        // excessiveRefreshReason.
        return refused;
    }
    refreshTimes_.push_back(now);
    refreshing_ = true;
    return std::nullopt;
}

void AuthenticationInterceptor::refreshFinished(
    const OAuthCredential& previous, Basalt::Result<OAuthCredential, HttpError> outcome) {
    std::vector<Waiting> waiting;
    bool replacedMeanwhile;
    {
        std::lock_guard lock(mutex_);
        refreshing_ = false;
        // A credential set while the refresh was under way (another account) is not undone.
        replacedMeanwhile = credential_ != previous;
        // A new credential that still requires refresh makes the re-adapted requests start another
        // refresh, which the window limits.
        if (outcome && !replacedMeanwhile) credential_ = outcome.value();
        waiting.swap(waiting_);
    }
    if (!outcome && !replacedMeanwhile) {
        // One shared cause for all failed requests; humanReadableDescription defers to it.
        auto cause = std::make_shared<const HttpError>(outcome.error());
        for (auto& w : waiting)
            w.completion(Basalt::fail(HttpError::adaptation("token refresh failed", cause)));
        return;
    }
    adaptAgain(std::move(waiting));
}

}  // namespace Threadwork::Http
