#pragma once

#include <QUrl>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Basalt/stream/Single.h"
#include "Basalt/stream/Stream.h"
#include "Threadwork/client/OAuthCredential.h"
#include "Threadwork/client/RedditError.h"
#include "Threadwork/model/Comment.h"
#include "Threadwork/model/Link.h"
#include "Threadwork/model/Subreddit.h"

namespace Threadwork {

template <typename T>
using ApiSingle = Basalt::Single<T, RedditError>;
using LinkPage = std::pair<Pagination, std::vector<Link>>;
using SubredditPage = std::pair<Pagination, std::vector<Subreddit>>;

// What the program asks of the service's API. RedditApi answers over the network or, in its
// test-data mode, from built-in posts; tests may stand in for it here.
class RedditApiServiceType {
public:
    virtual ~RedditApiServiceType() = default;

    // Reads the keyring once, off the calling thread; tells on the main thread whether there is
    // a credential. isSignedIn answers from memory.
    virtual Basalt::Single<bool, Basalt::Never> loadCredential() = 0;
    virtual bool isSignedIn() const = 0;
    virtual void setCredential(OAuthCredential credential) = 0;
    // Forgets the credential at once, in memory and in the keyring, and asks the service to
    // revoke its refresh token (best effort: the answer only goes to the log). Delivered on the
    // main thread once the revocation has its answer; true when the service accepted it.
    virtual Basalt::Single<bool, Basalt::Never> signOut() = 0;
    virtual QUrl authUrl(const std::string& state, const std::string& redirectUrl,
                         const std::vector<OAuthScope>& scopes) const = 0;
    virtual ApiSingle<OAuthCodeExchangeResponse> authExchangeCode(
        const std::string& code, const std::string& redirectUrl) = 0;

    virtual ApiSingle<LinkPage> fetchFrontpageLinks(FrontpageCategory category,
                                                    FrontpageSortOrder sort,
                                                    std::optional<ThingId> after) = 0;
    virtual ApiSingle<LinkPage> fetchLinks(const std::string& subreddit, SubredditSortOrder sort,
                                           std::optional<ThingId> after) = 0;
    virtual ApiSingle<SubredditPage> fetchSubreddits(std::optional<ThingId> after) = 0;
    virtual ApiSingle<std::vector<Subreddit>> fetchAllSubreddits() = 0;
    virtual ApiSingle<Comments> fetchComments(const ThingId& link) = 0;
    virtual ApiSingle<std::vector<Comment>> fetchMoreComments(const ThingId& link,
                                                              std::vector<ThingId> children) = 0;
    virtual ApiSingle<VoteResponse> vote(const ThingId& thing, VoteAction action) = 0;
    virtual ApiSingle<std::vector<std::string>> searchSubreddits(const std::string& query,
                                                                 bool exact, bool includeOver18,
                                                                 bool includeUnadvertisable,
                                                                 bool typeahead) = 0;

    // The rate-limit reading of the latest answer that carried one, then each newer one; nothing
    // before the first. Values arrive on whichever thread read the answer.
    virtual Basalt::Stream<RateLimitInfo> rateLimitInfo() const = 0;
};

// Gives the API client to whoever needs it.
class HasRedditApiService {
public:
    virtual ~HasRedditApiService() = default;
    virtual std::shared_ptr<RedditApiServiceType> redditApi() const = 0;
};

}  // namespace Threadwork
