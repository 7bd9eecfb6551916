/*
 * The API client. It builds requests from Endpoint values and sends them through one Http::Session
 * with an AuthenticationInterceptor that attaches and renews the credential. It turns the answers
 * into ApiSingle results or RedditError values. CredentialStore holds the credential. Renewals
 * from OAuthAuthenticator flow back into the store through subscribeToRefreshes. The interceptor
 * is created on first use and gets the stored credential once the keyring load finishes. Sign-in
 * runs authUrl, then authExchangeCode, then setCredential. signOut clears the credential locally
 * before it revokes the token. In test-data mode the fetches answer from fixtures and send no
 * requests.
 */
#include "Threadwork/client/RedditApi.h"

#include <set>

#include "Threadwork/client/testdata/TestData.h"

namespace Threadwork {

using Http::HttpError;

namespace {

// Both token paths go on `webBaseUrl`; API calls use `apiBaseUrl` instead.
constexpr const char* accessTokenPath = "/api/v1/access_token";
constexpr const char* revokeTokenPath = "/api/v1/revoke_token";

std::string idOrNil(const std::optional<ThingId>& id) {
    return id ? id->rawValue() : "nil";
}

// Every feed of the test-data mode: the whole fixture list, and no further page.
ApiSingle<LinkPage> testDataFeed(std::optional<ThingId> after) {
    // Deferred, so the log line comes on each subscription rather than when the Single is built.
    // The cursor is only logged.
    return ApiSingle<LinkPage>::deferred([after] {
        threadworkLog().debug("[testdata] fetching frontpage after '%{public}@'", idOrNil(after));
        return ApiSingle<LinkPage>::just({Pagination{}, testDataLinks()});
    });
}

}  // namespace

// The initializers read `configuration_` and `userAgent_` rather than the parameters, because the
// parameters have already been moved into those members. The keyring service is the bundle id, and
// the token URL is webBaseUrl plus "/api/v1/access_token".
RedditApi::RedditApi(std::string userAgent, std::shared_ptr<Keychain> keychain,
                     RedditApiConfiguration configuration, bool testData)
    : userAgent_(std::move(userAgent)),
      configuration_(std::move(configuration)),
      testData_(testData),
      credentials_(CredentialStore::create(std::move(keychain),
                                           QString::fromStdString(configuration_.bundleId))),
      session_(Http::Session::create()),
      authenticator_(std::make_shared<OAuthAuthenticator>(
          userAgent_, configuration_.clientId, configuration_.webBaseUrl + accessTokenPath)) {}

// weak_from_this works only once a shared_ptr owns the object. That is why subscribeToRefreshes
// runs here, after construction, and not in the constructor.
std::shared_ptr<RedditApi> RedditApi::make(std::string userAgent,
                                           std::shared_ptr<Keychain> keychain,
                                           RedditApiConfiguration configuration, bool testData) {
    // The library's lines carry the program's bundle identifier, which only the program knows.
    if (!configuration.bundleId.empty()) setThreadworkLogSubsystem(configuration.bundleId);
    std::shared_ptr<RedditApi> api(new RedditApi(std::move(userAgent), std::move(keychain),
                                                 std::move(configuration), testData));
    api->subscribeToRefreshes();
    return api;
}

// A client that sends real requests.
std::shared_ptr<RedditApi> RedditApi::create(std::string userAgent,
                                             std::shared_ptr<Keychain> keychain,
                                             RedditApiConfiguration configuration) {
    return make(std::move(userAgent), std::move(keychain), std::move(configuration), false);
}

std::shared_ptr<RedditApi> RedditApi::shared(std::string userAgent,
                                             std::shared_ptr<Keychain> keychain,
                                             RedditApiConfiguration configuration) {
    return make(std::move(userAgent), std::move(keychain), std::move(configuration), false);
}

// A client whose fetches and votes answer locally and send nothing over the network.
std::shared_ptr<RedditApi> RedditApi::testData(std::string userAgent,
                                               std::shared_ptr<Keychain> keychain,
                                               RedditApiConfiguration configuration) {
    return make(std::move(userAgent), std::move(keychain), std::move(configuration), true);
}

void RedditApi::subscribeToRefreshes() {
    // A renewal is stored like a new credential, unless a new one (another sign-in) took the
    // place of the one renewed meanwhile. The interceptor has already decided the same way. The
    // client is held weakly.
    std::weak_ptr<RedditApi> weak = weak_from_this();
    // replaceIfCurrent changes the store only if it still holds `previous`. If a sign-in stored a
    // new credential while the refresh was in flight, the renewal is dropped. Holding the client
    // weakly keeps this subscription from keeping the client alive.
    authenticator_->refreshedCredential()
        .receiveOn(Basalt::Scheduler::main())
        .subscribe([weak](const RefreshedCredential& refreshed) {
            if (auto api = weak.lock())
                api->credentials_->replaceIfCurrent(refreshed.previous, refreshed.renewed);
        })
        .store(disposables_);
}

// Nothing until the keyring has been read, so this and isSignedIn report signed out before
// loadCredential finishes.
std::optional<OAuthCredential> RedditApi::credential() const {
    return credentials_->current();
}

bool RedditApi::isSignedIn() const {
    return credentials_->current().has_value();
}

// Wraps the store's callback-based load in a Single that cannot fail. It gives true when a
// credential was found and delivers it on the main scheduler.
Basalt::Single<bool, Basalt::Never> RedditApi::loadCredential() {
    auto credentials = credentials_;
    return Basalt::Single<bool, Basalt::Never>([credentials](auto emitter) {
               credentials->load([emitter](std::optional<OAuthCredential> credential) {
                   emitter.succeed(credential.has_value());
               });
           })
        .receiveOn(Basalt::Scheduler::main());
}

// Both copies must change: the store for current() and the keyring, and the interceptor for the
// requests it signs.
void RedditApi::setCredential(OAuthCredential credential) {
    credentials_->replace(credential);
    interceptor()->setCredential(std::move(credential));
}

// The credential is read before clearing so its refresh token can still be revoked. The local
// sign-out happens whatever the revocation does. With no credential, in test-data mode or with no
// refresh token, this gives false at once and sends nothing.
Basalt::Single<bool, Basalt::Never> RedditApi::signOut() {
    const auto credential = credentials_->current();
    credentials_->clear();
    interceptor()->clearCredential();
    if (!credential || testData_ || credential->refreshToken.empty())
        return Basalt::Single<bool, Basalt::Never>::just(false).receiveOn(
            Basalt::Scheduler::main());
    Http::HttpRequest request;
    request.url = QUrl(QString::fromStdString(configuration_.webBaseUrl + revokeTokenPath));
    request.method = "POST";
    request.setHeader("Authorization", basicAuthorization(configuration_.clientId));
    request.setHeader("User-Agent", QByteArray::fromStdString(userAgent_));
    request.body = Http::encodeQuery({{"token", QString::fromStdString(credential->refreshToken)},
                                      {"token_type_hint", "refresh_token"}});
    // The service answers 204 with no body whether or not it knew the token.
    return session_->request(request)
        .validate({200, 204})
        .responseData(Basalt::Scheduler::main())
        .map([](const Http::DataResponse<QByteArray>& response) {
            const bool revoked = response.response && (response.response->statusCode == 200 ||
                                                       response.response->statusCode == 204);
            if (revoked)
                threadworkLog().debug("revoked the refresh token");
            else
                threadworkLog().error(
                    "failed to revoke the refresh token: %{public}@",
                    response.result
                        ? std::string("no answer")
                        : response.result.error().humanReadableDescription().value_or(""));
            return revoked;
        });
}

// Created once, under the mutex, so concurrent callers share one interceptor. If the store is
// already loaded, the interceptor starts with its credential. Otherwise the load callback reaches
// the interceptor through a weak pointer and does nothing if it is gone.
std::shared_ptr<Http::AuthenticationInterceptor> RedditApi::interceptor() {
    std::lock_guard lock(interceptorMutex_);
    if (interceptor_) return interceptor_;
    if (credentials_->isLoaded()) {
        interceptor_ = std::make_shared<Http::AuthenticationInterceptor>(
            authenticator_, credentials_->current(), session_);
        return interceptor_;
    }
    // Requests wait in the interceptor while the keyring is read.
    interceptor_ = std::make_shared<Http::AuthenticationInterceptor>(authenticator_, session_);
    credentials_->load([weak = std::weak_ptr(interceptor_)](auto credential) {
        if (auto interceptor = weak.lock()) interceptor->credentialLoaded(std::move(credential));
    });
    return interceptor_;
}

// The scopes are joined with spaces: identity and read give "identity read". The query is set in
// strict mode.
QUrl RedditApi::authUrl(const std::string& state, const std::string& redirectUrl,
                        const std::vector<OAuthScope>& scopes) const {
    QString scope;
    for (auto s : scopes) {
        if (!scope.isEmpty()) scope += ' ';
        scope += rawValue(s);
    }
    QUrl url(QString::fromStdString(configuration_.webBaseUrl + "/api/v1/authorize"));
    url.setQuery(QString::fromLatin1(Http::encodeQuery(
                     {{"client_id", QString::fromStdString(configuration_.clientId)},
                      {"response_type", "code"},
                      {"state", QString::fromStdString(state)},
                      {"redirect_uri", QString::fromStdString(redirectUrl)},
                      {"duration", "permanent"},
                      {"scope", scope}})),
                 QUrl::StrictMode);
    return url;
}

// Sent without the interceptor, since there is no credential yet. Only 200 passes validation, and
// decoding runs on the global scheduler. A failure is reported under the token path through
// failedRequest.
ApiSingle<OAuthCodeExchangeResponse> RedditApi::authExchangeCode(const std::string& code,
                                                                 const std::string& redirectUrl) {
    Http::HttpRequest request;
    request.url = QUrl(QString::fromStdString(configuration_.webBaseUrl + accessTokenPath));
    request.method = "POST";
    request.setHeader("Authorization", basicAuthorization(configuration_.clientId));
    request.setHeader("User-Agent", QByteArray::fromStdString(userAgent_));
    request.body = Http::encodeQuery({{"grant_type", "authorization_code"},
                                      {"code", QString::fromStdString(code)},
                                      {"redirect_uri", QString::fromStdString(redirectUrl)}});
    auto raw =
        session_->request(request).validate({200}).responseDecodable<OAuthCodeExchangeResponse>(
            Basalt::Scheduler::global());
    return settle<OAuthCodeExchangeResponse>(
        std::move(raw),
        [](Http::DataResponse<OAuthCodeExchangeResponse> response)
            -> Basalt::Result<OAuthCodeExchangeResponse, RedditError> {
            if (response.result) return std::move(response.result).value();
            return Basalt::fail(failedRequest(accessTokenPath, response.result.error()));
        });
}

// The deadline is set before the null check, which only matters when a request exists. Each API
// request gets the User-Agent header.
std::optional<Http::HttpRequest> RedditApi::buildRequest(const Endpoint& endpoint) {
    auto request = endpoint.urlRequest(configuration_.apiBaseUrl);
    if (request) request->deadline = requestDeadline_;
    if (!request) {
        threadworkLog().error("Failed to make url for endpoint: %{public}@",
                              endpoint.description());
        return std::nullopt;
    }
    threadworkLog().debug("making request: %{public}@", request->url.toString(QUrl::FullyEncoded));
    request->setHeader("User-Agent", QByteArray::fromStdString(userAgent_));
    return request;
}

// Decoding failures become decode errors and everything else a network error. This relies on
// `decodingError` being set whenever the kind is decodingFailed, because it is dereferenced.
RedditError RedditApi::failedRequest(const std::string& path, const HttpError& error) {
    threadworkLog().error("request to %{public}@ failed.\nError: %{public}@", path,
                          error.humanReadableDescription().value_or(""));
    return error.kind == HttpError::Kind::decodingFailed ? RedditError::decode(*error.decodingError)
                                                         : RedditError::network(error);
}

// A 500 status becomes redditIsOnFire, and any other status a network error. Cancellation maps to
// cancelled without a log line.
RedditError RedditApi::mapTransportError(const std::string& path, const HttpError& error) {
    const auto& log = threadworkLog();
    switch (error.kind) {
        case HttpError::Kind::unacceptableStatusCode:
            if (error.statusCode == 500) {
                log.error(
                    "request to %{public}@ failed: Ooopsie reddit is down (response code 500)",
                    path);
                return RedditError::of(RedditError::Kind::redditIsOnFire);
            }
            log.error("request to %{public}@ failed: unexpected status code: %{public}@", path,
                      error.statusCode);
            return RedditError::network(error);
        case HttpError::Kind::responseValidationFailed:
            log.error("request to %{public}@ failed: response validation: %{public}@", path,
                      error.reason);
            return RedditError::network(error);
        case HttpError::Kind::explicitlyCancelled:
            return RedditError::of(RedditError::Kind::cancelled);
        case HttpError::Kind::decodingFailed:
            log.error("request to %{public}@ failed: Failed to decode model:\n%{public}@", path,
                      error.decodingError->description());
            return RedditError::decode(*error.decodingError);
        default:
            log.error("request to %{public}@ failed: %{public}@", path, error.description());
            return RedditError::network(error);
    }
}

// If the URL cannot be built, this fails with an invalidURL network error and sends nothing.
// Status 400 passes validation, so a 200 gives VoteResponse{true} and a 400 gives
// VoteResponse{false}.
ApiSingle<VoteResponse> RedditApi::performVote(const Endpoint& endpoint) {
    auto request = buildRequest(endpoint);
    if (!request) {
        return ApiSingle<VoteResponse>::failure(RedditError::network(
            HttpError::invalidURL("Failed to make url for endpoint: " + endpoint.description())));
    }
    auto raw = session_->request(*request, interceptor())
                   .validate({200, 400})
                   .responseData(Basalt::Scheduler::main());
    const std::string path = endpoint.path();
    return settle<VoteResponse>(
        std::move(raw),
        [path, rateLimit = rateLimit_](
            Http::DataResponse<QByteArray> response) -> Basalt::Result<VoteResponse, RedditError> {
            // Rate-limit headers are published from any response that has them, even one whose
            // result is a failure.
            if (response.response) {
                if (auto info = RateLimitInfo::fromHeaders(*response.response)) {
                    threadworkLog().debug("rate limit: %{public}@", info->description());
                    rateLimit->send(info);
                }
            }
            if (response.result && response.response) {
                return VoteResponse{response.response->statusCode == 200};
            }
            // A success with no response object is reported as an empty body.
            const HttpError error = response.result ? HttpError::of(HttpError::Kind::emptyBody)
                                                    : response.result.error();
            return Basalt::fail(failedRequest(path, error));
        });
}

// The pagination is read before the children are moved out of the listing.
template <typename Element>
std::pair<Pagination, std::vector<Element>> RedditApi::page(Listing<Element>&& listing) {
    Pagination pagination = listing.data.pagination();
    return {pagination, extractElements(std::move(listing.data.children))};
}

ApiSingle<LinkPage> RedditApi::fetchFrontpageLinks(FrontpageCategory category,
                                                   FrontpageSortOrder sort,
                                                   std::optional<ThingId> after) {
    // Test-data mode returns before any Endpoint is built.
    if (testData_) return testDataFeed(after);
    return perform<Listing<Link>>(Endpoint::FrontpageLinks{category, sort, std::move(after)})
        .map([](Listing<Link> listing) { return page(std::move(listing)); });
}

ApiSingle<LinkPage> RedditApi::fetchLinks(const std::string& subreddit, SubredditSortOrder sort,
                                          std::optional<ThingId> after) {
    if (testData_) return testDataFeed(after);
    return perform<Listing<Link>>(Endpoint::SubredditLinks{subreddit, sort, std::move(after)})
        .map([](Listing<Link> listing) { return page(std::move(listing)); });
}

ApiSingle<SubredditPage> RedditApi::fetchSubreddits(std::optional<ThingId> after) {
    if (testData_) {
        return ApiSingle<SubredditPage>::deferred([after] {
            threadworkLog().debug("[testdata] fetching subreddits after '%{public}@'",
                                  idOrNil(after));
            return ApiSingle<SubredditPage>::just({Pagination{}, {}});
        });
    }
    return perform<Listing<Subreddit>>(Endpoint::Subreddits{std::move(after)})
        .map([](Listing<Subreddit> listing) { return page(std::move(listing)); });
}

// The pages received so far, and the cursors already followed.
struct SubredditPaging {
    std::vector<std::vector<Subreddit>> pages;
    std::set<std::string> cursors;
};

// Deferred, so each subscription starts with fresh paging state from the first page. If the client
// is gone by then, the result is cancelled.
ApiSingle<std::vector<Subreddit>> RedditApi::fetchAllSubreddits() {
    // Every subscription pages on its own, from the first page.
    std::weak_ptr<RedditApi> weak = weak_from_this();
    return ApiSingle<std::vector<Subreddit>>::deferred([weak] {
        auto api = weak.lock();
        if (!api) {
            return ApiSingle<std::vector<Subreddit>>::failure(
                RedditError::of(RedditError::Kind::cancelled));
        }
        return api->fetchRemainingSubreddits(std::nullopt, std::make_shared<SubredditPaging>());
    });
}

ApiSingle<std::vector<Subreddit>> RedditApi::fetchRemainingSubreddits(
    std::optional<ThingId> after, std::shared_ptr<SubredditPaging> paging) {
    std::weak_ptr<RedditApi> weak = weak_from_this();
    // Each page is appended to the shared paging state, and the next page is requested through
    // recursion in flatMap until a page has no cursor.
    return fetchSubreddits(std::move(after)).flatMap([weak, paging](SubredditPage page) {
        paging->pages.push_back(std::move(page.second));
        const auto& next = page.first.after;
        if (next) {
            // A service that hands out a cursor again would be paged forever.
            if (!paging->cursors.insert(next->rawValue()).second) {
                return ApiSingle<std::vector<Subreddit>>::failure(
                    RedditError::decode(Basalt::DecodingError::dataCorrupted(
                        {{},
                         "The subscribed subreddits repeat the page cursor '" + next->rawValue() +
                             "'",
                         nullptr})));
            }
            if (auto api = weak.lock()) return api->fetchRemainingSubreddits(next, paging);
            return ApiSingle<std::vector<Subreddit>>::failure(
                RedditError::of(RedditError::Kind::cancelled));
        }
        // The last page first, each page in its own order.
        std::vector<Subreddit> all;
        // Pages [a, b] then [c] give c, a, b.
        for (auto it = paging->pages.rbegin(); it != paging->pages.rend(); ++it) {
            all.insert(all.end(), std::make_move_iterator(it->begin()),
                       std::make_move_iterator(it->end()));
        }
        return ApiSingle<std::vector<Subreddit>>::just(std::move(all));
    });
}

ApiSingle<Comments> RedditApi::fetchComments(const ThingId& link) {
    // The loop does not stop at a match, so if two fixtures share a name, the last one wins.
    if (testData_) {
        return ApiSingle<Comments>::deferred([link] {
            threadworkLog().debug("[testdata] fetching comments for link '%{public}@'",
                                  link.rawValue());
            Comments comments;
            for (const auto& fixture : testDataLinks()) {
                if (fixture.name.rawValue() == link.rawValue()) comments.link = fixture;
            }
            // An unknown post gets an empty link of that name rather than another post.
            if (comments.link.name.rawValue() != link.rawValue()) comments.link.name = link;
            return ApiSingle<Comments>::just(std::move(comments));
        });
    }
    return perform<Comments>(Endpoint::Comments{link});
}

ApiSingle<std::vector<Comment>> RedditApi::fetchMoreComments(const ThingId& link,
                                                             std::vector<ThingId> children) {
    if (testData_) {
        // The children are only logged; the answer is always an empty list.
        return ApiSingle<std::vector<Comment>>::deferred([link, children] {
            std::string names;
            for (const auto& child : children)
                names += (names.empty() ? "" : ",") + child.rawValue();
            threadworkLog().debug(
                "[testdata] fetching more comments for link '%{public}@': %{public}@",
                link.rawValue(), names);
            return ApiSingle<std::vector<Comment>>::just({});
        });
    }
    return perform<MoreComments>(Endpoint::MoreComments{link, std::move(children)})
        .map([](MoreComments more) { return more.comments(); });
}

ApiSingle<VoteResponse> RedditApi::vote(const ThingId& thing, VoteAction action) {
    // Test-data votes report false without sending a request.
    if (testData_) return ApiSingle<VoteResponse>::just(VoteResponse{false});
    return performVote(Endpoint::Vote{thing, action});
}

Basalt::Stream<RateLimitInfo> RedditApi::rateLimitInfo() const {
    // `rateLimit_` carries optionals; compactMap drops the empty ones, so subscribers see only
    // real readings.
    return rateLimit_->stream().compactMap(
        [](const std::optional<RateLimitInfo>& info) { return info; });
}

ApiSingle<std::vector<std::string>> RedditApi::searchSubreddits(const std::string& query,
                                                                bool exact, bool includeOver18,
                                                                bool includeUnadvertisable,
                                                                bool typeahead) {
    // Test-data searches find nothing.
    if (testData_) return ApiSingle<std::vector<std::string>>::just({});
    return perform<SearchSubreddits>(Endpoint::SearchSubreddits{query, exact, includeOver18,
                                                                includeUnadvertisable, typeahead})
        .map([](SearchSubreddits answer) { return std::move(answer.names); });
}

}  // namespace Threadwork
