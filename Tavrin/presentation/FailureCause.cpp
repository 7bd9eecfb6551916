/*
 * Turns an error from the Reddit client into one FailureCause, and turns that cause into the
 * headline, explanation, offered actions and out-of-reach flag that screens show. of dispatches on
 * the client error's kind and hands network errors to ofNetwork, which hands HTTP status errors to
 * ofStatus. The result holds a kind, an optional status, an optional wait and a detail text.
 * title, explanation, ways and isOutOfReach read only those fields, so two equal causes are worded
 * alike.
 */
#include "Tavrin/presentation/FailureCause.h"

namespace Tavrin {

using Threadwork::RedditError;
using Threadwork::Http::HttpError;

FailureCause FailureCause::of(const RedditError& error) {
    switch (error.kind) {
        case RedditError::Kind::network:
            // A network error without its HTTP error attached has nothing more to go on and
            // becomes other with no detail, whose explanation is the generic "Try again in a
            // moment."
            return error.networkError ? ofNetwork(*error.networkError) : FailureCause(Kind::other);
        case RedditError::Kind::rateLimit: {
            std::optional<std::chrono::seconds> wait;
            // The wait is set only for a positive reset, taken as seconds; with no info or a reset
            // of 0, waitText falls back to "a minute". The status is fixed at 429.
            if (error.info && error.info->reset > 0) wait = std::chrono::seconds(error.info->reset);
            return FailureCause(Kind::rateLimited, 429, wait);
        }
        case RedditError::Kind::redditIsOnFire:
            // The fixed status 500 is what explanation prints in its "status %1" sentence.
            return FailureCause(Kind::serviceFailing, 500);
        case RedditError::Kind::emptyAnswer:
            return FailureCause(Kind::notFound);
        case RedditError::Kind::decode:
            return FailureCause(Kind::unreadable);
        case RedditError::Kind::store:
            // The store's detail text is kept so that explanation can show it after "The local
            // store failed:".
            return FailureCause(Kind::notStored, 0, std::nullopt, error.detail);
        case RedditError::Kind::cancelled:
            return FailureCause(Kind::other);
    }
    // Reached only when the kind holds a value outside the listed enumerators.
    return FailureCause(Kind::other);
}

FailureCause FailureCause::ofNetwork(const HttpError& error) {
    switch (error.kind) {
        case HttpError::Kind::sessionTaskFailed:
            switch (error.transportFailure) {
                case HttpError::Transport::unreachable:
                    return FailureCause(Kind::offline);
                case HttpError::Transport::timedOut:
                    return FailureCause(Kind::timedOut);
                case HttpError::Transport::connectionLost:
                    return FailureCause(Kind::connectionLost);
                case HttpError::Transport::other:
                    break;
            }
            // Any other transport failure keeps the HTTP error's reason as detail, and explanation
            // shows that reason instead of the generic sentence.
            return FailureCause(Kind::other, 0, std::nullopt, error.reason);
        case HttpError::Kind::unacceptableStatusCode:
            return ofStatus(error);
        case HttpError::Kind::requestAdaptationFailed:
            // A refresh that could not reach the service is the network's fault, not the
            // credential's.
            if (error.underlying &&
                error.underlying->kind != HttpError::Kind::unacceptableStatusCode)
                return ofNetwork(*error.underlying);
            // Reached with no underlying error, or with one that was an unacceptable status, such
            // as a refresh the service refused.
            return FailureCause(Kind::signInNeeded);
        case HttpError::Kind::decodingFailed:
        case HttpError::Kind::emptyBody:
        case HttpError::Kind::bodyTooLarge:
            return FailureCause(Kind::unreadable);
        default:
            // description() becomes the detail, which explanation then shows word for word.
            return FailureCause(Kind::other, 0, std::nullopt, error.description());
    }
}

// The checks run in a fixed order, because reason and status can both apply. insufficient_scope
// wins over any status, then 401, 429 and 5xx win over the community reasons, and those win over a
// bare 404 or 403. For example, 403 with "private" gives privateCommunity, 404 with "banned" gives
// bannedCommunity, 503 with "private" gives serviceFailing, and 403 with no reason gives refused.
FailureCause FailureCause::ofStatus(const HttpError& error) {
    const int status = error.statusCode;
    const std::string& reason = error.serviceReason;
    if (reason == "insufficient_scope") return FailureCause(Kind::missingScope, status);
    if (status == 401) return FailureCause(Kind::signInNeeded, status);
    if (status == 429) return FailureCause(Kind::rateLimited, status);
    if (status >= 500) return FailureCause(Kind::serviceFailing, status);
    if (reason == "private") return FailureCause(Kind::privateCommunity, status);
    if (reason == "banned") return FailureCause(Kind::bannedCommunity, status);
    if (reason == "quarantined" || reason == "gated")
        return FailureCause(Kind::quarantined, status);
    if (status == 404) return FailureCause(Kind::notFound, status);
    if (status == 403) return FailureCause(Kind::refused, status);
    return FailureCause(Kind::other, status);
}

QString FailureCause::waitText() const {
    if (!wait_) return tr("Try again in a minute.");
    // Rounds up to whole minutes: 90 seconds gives (90 + 59) / 60 = 2, "Try again in 2 minutes.",
    // while 60 seconds gives 1 and the singular sentence.
    const auto minutes = (wait_->count() + 59) / 60;
    if (minutes <= 1) return tr("Try again in a minute.");
    return tr("Try again in %1 minutes.").arg(minutes);
}

QString FailureCause::title() const {
    switch (kind_) {
        case Kind::offline:
            return tr("You're offline");
        case Kind::timedOut:
            return tr("Reddit didn't answer in time");
        case Kind::connectionLost:
            return tr("The connection was lost");
        case Kind::serviceFailing:
            return tr("Reddit is having trouble");
        case Kind::notFound:
            return tr("Not found");
        case Kind::privateCommunity:
            return tr("This community is private");
        case Kind::bannedCommunity:
            return tr("This community was banned");
        case Kind::quarantined:
            return tr("This community is quarantined");
        case Kind::refused:
            return tr("Reddit refused the request");
        case Kind::missingScope:
            return tr("Tavrin needs your permission");
        case Kind::rateLimited:
            return tr("Too many requests");
        case Kind::signInNeeded:
            return tr("Sign in again");
        case Kind::unreadable:
            return tr("Reddit's answer couldn't be read");
        case Kind::notStored:
            return tr("Couldn't keep what was fetched");
        case Kind::other:
            break;
    }
    // Kind::other, and any value outside the enumerators, get the generic headline.
    return tr("Something went wrong");
}

QString FailureCause::explanation() const {
    switch (kind_) {
        case Kind::offline:
            return tr("Tavrin can't reach Reddit. Check the network connection, then try again.");
        case Kind::timedOut:
            return tr("The request timed out. Try again in a moment.");
        case Kind::connectionLost:
            return tr("The connection to Reddit broke off before the answer arrived.");
        case Kind::serviceFailing:
            return tr("Reddit answered with an error (status %1). Try again in a moment.")
                .arg(status_);
        case Kind::notFound:
            return tr("There is nothing at this address on Reddit. It may have been deleted.");
        case Kind::privateCommunity:
            return tr("Only its approved members can see its posts.");
        case Kind::bannedCommunity:
            return tr("Reddit has banned this community; its posts can't be shown.");
        case Kind::quarantined:
            return tr(
                "Reddit asks you to confirm before showing it. Open it in the browser "
                "to do so.");
        case Kind::refused:
            return tr("This account isn't allowed to see this.");
        case Kind::missingScope:
            return tr("Sign in again to let Tavrin do this. Everything stored is kept.");
        case Kind::rateLimited:
            // The wait sentence follows after a space, e.g. "Reddit asks Tavrin to slow down. Try
            // again in 2 minutes."
            return tr("Reddit asks Tavrin to slow down.") + QLatin1Char(' ') + waitText();
        case Kind::signInNeeded:
            return tr("Your sign-in expired or was revoked. Everything stored is kept.");
        case Kind::unreadable:
            return tr("Reddit sent an answer Tavrin doesn't understand.");
        case Kind::notStored:
            return tr("The local store failed: %1").arg(QString::fromStdString(detail_));
        case Kind::other:
            break;
    }
    // For other, the detail text (a transport reason or an error description) is shown when one
    // was kept.
    return detail_.empty() ? tr("Try again in a moment.") : QString::fromStdString(detail_);
}

// Returns a bitmask of Way flags that offers tests. unreadable is the only kind offering two
// flags, bannedCommunity offers none, and every kind not listed (the four out-of-reach ones,
// rateLimited, notStored, other) offers retry.
unsigned FailureCause::ways() const {
    switch (kind_) {
        case Kind::notFound:
        case Kind::privateCommunity:
        case Kind::quarantined:
        case Kind::refused:
            return openInBrowser;
        case Kind::bannedCommunity:
            return none;
        case Kind::missingScope:
        case Kind::signInNeeded:
            return signInAgain;
        case Kind::unreadable:
            return retry | openInBrowser;
        default:
            return retry;
    }
}

// Exactly the kinds where no answer arrived or the service answered 5xx; rateLimited is not among
// them, though it also offers retry.
bool FailureCause::isOutOfReach() const {
    return kind_ == Kind::offline || kind_ == Kind::timedOut || kind_ == Kind::connectionLost ||
           kind_ == Kind::serviceFailing;
}

}  // namespace Tavrin
