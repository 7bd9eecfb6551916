#pragma once

#include <QCoreApplication>
#include <QString>
#include <chrono>
#include <optional>

#include "Threadwork/client/RedditError.h"

namespace Tavrin {

// Why something could not be fetched, in the user's terms, with the words every screen shows
// for it and the ways on it offers. One table for the whole program: a screen never words a
// failure of its own.
class FailureCause {
    Q_DECLARE_TR_FUNCTIONS(FailureCause)

public:
    enum class Kind {
        offline,           // no network, no name resolution, connection refused
        timedOut,          // no whole answer before the deadline
        connectionLost,    // cut off mid-answer
        serviceFailing,    // the service answered 5xx
        notFound,          // nothing at that address (404, or an empty answer)
        privateCommunity,  // 403 "private"
        bannedCommunity,   // 404 "banned"
        quarantined,       // 403 "quarantined"
        refused,           // 403 without a reason
        missingScope,      // the credential lacks the permission
        rateLimited,       // too many requests; `wait` when the service said how long
        signInNeeded,      // no credential, or it could not be renewed
        unreadable,        // the answer did not decode
        notStored,         // the local store failed
        other,
    };
    enum Way : unsigned { none = 0, retry = 1, openInBrowser = 2, signInAgain = 4 };

    static FailureCause of(const Threadwork::RedditError& error);
    static FailureCause of(Kind kind) { return FailureCause(kind); }

    Kind kind() const { return kind_; }
    std::optional<std::chrono::seconds> wait() const { return wait_; }
    // A short headline: "You're offline".
    QString title() const;
    // A sentence or two: what happened and what the user can do.
    QString explanation() const;
    unsigned ways() const;
    bool offers(Way way) const { return (ways() & way) != 0; }
    // The service is out of reach, not refusing: what is stored is all there is for now.
    bool isOutOfReach() const;

    friend bool operator==(const FailureCause&, const FailureCause&) = default;

private:
    explicit FailureCause(Kind kind, int status = 0,
                          std::optional<std::chrono::seconds> wait = std::nullopt,
                          std::string detail = {})
        : kind_(kind), status_(status), wait_(wait), detail_(std::move(detail)) {}
    static FailureCause ofNetwork(const Threadwork::Http::HttpError& error);
    static FailureCause ofStatus(const Threadwork::Http::HttpError& error);
    QString waitText() const;

    Kind kind_;
    int status_ = 0;
    std::optional<std::chrono::seconds> wait_;
    std::string detail_;
};

}  // namespace Tavrin
