/*
 * Serves the demo on loopback. Each request reaches handle, which asks answer for a DemoAnswer,
 * adds rate-limit headers and writes it out. answer first routes the public paths, then requires a
 * bearer token accepted by authority_ before api and feed build JSON from world_ through json_.
 * json_ exists only after listen succeeds, because its addresses carry the bound port. Votes go
 * into votes_, which json_ reads when writing links.
 */
#include "demo/DemoService.h"

#include <QDateTime>
#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QUrlQuery>

#include "demo/DemoPages.h"
#include "demo/DemoPictures.h"

namespace Tavrin::Demo {
namespace {

constexpr std::int64_t rateWindowSeconds = 600;
constexpr int rateWindowRequests = 1000;
constexpr int defaultPageSize = 25;
constexpr int maxPageSize = 100;
// Small, so that the subscription list shows its cursor.
constexpr int subscriptionPageSize = 4;

// DemoAnswer is filled in order: status, content type, body, extra headers.
DemoAnswer jsonAnswer(int status, const QJsonDocument& document) {
    return {status, "application/json; charset=UTF-8", document.toJson(QJsonDocument::Compact), {}};
}
DemoAnswer jsonAnswer(int status, const QJsonObject& object) {
    return jsonAnswer(status, QJsonDocument(object));
}
DemoAnswer errorAnswer(int status, const QString& message) {
    return jsonAnswer(status, QJsonObject{{"message", message}, {"error", status}});
}
DemoAnswer htmlAnswer(int status, QByteArray body) {
    return {status, "text/html; charset=UTF-8", std::move(body), {}};
}
// The Location header carries the target fully percent-encoded; the body is only a short text.
DemoAnswer redirectAnswer(const QUrl& location) {
    return {
        302, "text/plain", "Found", {{"Location", location.toString(QUrl::FullyEncoded).toUtf8()}}};
}

// A missing, non-numeric or non-positive limit gives the fallback. Larger limits are capped, so
// limit=250 gives 100.
int pageSize(const QUrlQuery& query, int fallback) {
    bool ok = false;
    const int limit = query.queryItemValue(QStringLiteral("limit")).toInt(&ok);
    return ok && limit > 0 ? std::min(limit, maxPageSize) : fallback;
}

// Removes "<kind>_" from a full name, so "t3_abc" gives "abc"; a name without that prefix gives an
// empty string.
std::string stripped(const QString& fullName, const char* kind) {
    const QString prefix = QLatin1String(kind) + QLatin1Char('_');
    return fullName.startsWith(prefix) ? fullName.mid(prefix.size()).toStdString() : std::string();
}

// The form of a POST, else the query: morechildren and search take either.
QUrlQuery parametersOf(const QHttpServerRequest& request) {
    // Only a non-empty body counts as a form.
    if (request.method() == QHttpServerRequest::Method::Post && !request.body().isEmpty())
        return QUrlQuery(QString::fromUtf8(request.body()));
    return request.query();
}

}  // namespace

DemoService::DemoService(DemoServiceOptions options, QObject* parent)
    : QObject(parent),
      options_([&] {
          // The clock default is set before anything reads it. A world time of 0 is replaced by
          // the clock's current second, so the generated world gets a concrete now.
          if (!options.clock) options.clock = [] { return QDateTime::currentSecsSinceEpoch(); };
          if (options.world.now == 0) options.world.now = double(options.clock());
          return std::move(options);
      }()),
      world_(options_.world),
      authority_(options_.clientId, options_.accessTokenLifetime, options_.clock) {
    // The clip exists only when a directory is given; without it every /video/clip/ request
    // answers 404.
    if (!options_.videoDirectory.isEmpty())
        video_ = std::make_unique<DemoVideoClip>(options_.videoDirectory);
    // Every path reaches handle through the missing handler, so all routing is done by answer.
    server_.setMissingHandler(
        [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
            handle(request, std::move(responder));
        });
}

DemoService::~DemoService() = default;

std::int64_t DemoService::now() const {
    return options_.clock();
}

bool DemoService::listen(quint16 port) {
    // Port 0 lets the system choose. The IPv6 listener then reuses the port IPv4 got, so both
    // loopback names reach the same port.
    port_ = server_.listen(QHostAddress::LocalHost, port);
    if (port_ == 0) return false;
    server_.listen(QHostAddress::LocalHostIPv6, port_);
    // Made here, not in the constructor, because the addresses need the bound port. Handlers that
    // use json_ rely on listen having succeeded.
    json_ = std::make_unique<DemoJson>(world_, DemoAddresses{baseUrl(), imageBaseUrl()}, votes_);
    if (video_) video_->prepare();
    return true;
}

QString DemoService::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(port_);
}

QString DemoService::imageBaseUrl() const {
    return QStringLiteral("http://localhost:%1").arg(port_);
}

void DemoService::handle(const QHttpServerRequest& request, QHttpServerResponder&& responder) {
    // The rate count is added after the answer is built, so every request, refused and 404 ones
    // included, counts against the window.
    DemoAnswer reply = answer(request);
    addRateLimit(reply);
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(reply.status));
    if (!reply.contentType.isEmpty()) responder.writeHeader("Content-Type", reply.contentType);
    for (const auto& [name, value] : reply.headers) responder.writeHeader(name, value);
    // Content-Length is always written from the body, including zero for 204 and 304 answers.
    responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
    responder.writeBody(reply.body);
}

void DemoService::addRateLimit(DemoAnswer& answer) {
    const std::int64_t t = now();
    // Windows align to multiples of 600 seconds. At t=1000 a new window starts at 600, and its
    // first request reports used 1, remaining "999.0" and reset 200.
    if (t - rate_.start >= rateWindowSeconds) rate_ = {t - t % rateWindowSeconds, 0};
    ++rate_.used;
    // Remaining never drops below 0. The count only feeds these headers.
    const int remaining = std::max(0, rateWindowRequests - rate_.used);
    answer.headers.emplace_back("x-ratelimit-remaining", QByteArray::number(remaining) + ".0");
    answer.headers.emplace_back("x-ratelimit-used", QByteArray::number(rate_.used));
    answer.headers.emplace_back("x-ratelimit-reset",
                                QByteArray::number(qint64(rate_.start + rateWindowSeconds - t)));
}

DemoAnswer DemoService::answer(const QHttpServerRequest& request) {
    const QString path = request.url().path();
    const bool get = request.method() == QHttpServerRequest::Method::Get;
    const bool post = request.method() == QHttpServerRequest::Method::Post;
    // The routes before the bearer check need no token: landing, pictures, video files, the
    // sign-in pages, token, revoke and browser views of posts.
    if (path == QLatin1String("/") && get) return htmlAnswer(200, DemoPages::landing(baseUrl()));
    // mid(5) leaves "<seed>/<w>x<h>.<ext>" after "/img/", and mid(12) likewise drops
    // "/video/clip/".
    if (path.startsWith(QLatin1String("/img/")) && get) return picture(request, path.mid(5));
    if (path.startsWith(QLatin1String("/video/clip/")) && get) return videoFile(path.mid(12));
    if (path == QLatin1String("/api/v1/authorize") && get) return authorizePage(request.query());
    if (path == QLatin1String("/api/v1/authorize/decide") && get)
        return authorizeDecision(request.query());
    if (path == QLatin1String("/api/v1/access_token")) {
        return post ? token(request) : errorAnswer(405, QStringLiteral("Method Not Allowed"));
    }
    if (path == QLatin1String("/api/v1/revoke_token")) {
        if (!post) return errorAnswer(405, QStringLiteral("Method Not Allowed"));
        // As the service does: 204 whether or not the token was known.
        return authority_.revoke(request.value("Authorization"), request.body())
                   ? DemoAnswer{204, "text/plain", {}, {}}
                   : errorAnswer(401, QStringLiteral("Unauthorized"));
    }
    // The web pages a browser reaches from a post.
    const QStringList pieces = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Matches "/r/<name>/comments/<id>" with anything after it. The subreddit name is not checked
    // against the post.
    if (get && pieces.size() >= 4 && pieces[0] == QLatin1String("r") &&
        pieces[2] == QLatin1String("comments"))
        return webPost(pieces[3]);
    if (get && pieces.size() == 2 && pieces[0] == QLatin1String("gallery"))
        return webPost(pieces[1]);

    // Every other path needs a bearer token, and the refusal names the token as invalid in
    // www-authenticate.
    if (!authority_.acceptsBearer(request.value("Authorization"))) {
        DemoAnswer refused = errorAnswer(401, QStringLiteral("Unauthorized"));
        refused.headers.emplace_back("www-authenticate",
                                     "Bearer realm=\"demo\", error=\"invalid_token\"");
        return refused;
    }
    return api(request, path);
}

DemoAnswer DemoService::api(const QHttpServerRequest& request, const QString& path) {
    const bool post = request.method() == QHttpServerRequest::Method::Post;
    const QStringList pieces = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // A vote reads only the body as a form, unlike morechildren and search, which also take the
    // query.
    if (path == QLatin1String("/api/vote"))
        return post ? vote(QUrlQuery(QString::fromUtf8(request.body())))
                    : errorAnswer(405, QStringLiteral("Method Not Allowed"));
    if (path == QLatin1String("/api/morechildren")) return moreChildren(parametersOf(request));
    if (path == QLatin1String("/api/search_reddit_names"))
        return searchNames(parametersOf(request));
    if (path == QLatin1String("/api/v1/me")) return me();
    if (path == QLatin1String("/subreddits/mine/subscriber")) return subscriptions(request.query());
    // "/comments/<id>" is a comments page; any other path is tried as a feed.
    if (pieces.size() == 2 && pieces[0] == QLatin1String("comments")) return comments(pieces[1]);
    return feed(pieces, request.query());
}

DemoAnswer DemoService::feed(const QStringList& pieces, const QUrlQuery& query) {
    std::optional<std::vector<int>> order;
    // One piece is a home sort such as "/hot". "/r/<name>" takes "hot", and "/r/<name>/<sort>"
    // names its sort. "popular" and "all" are cross-subreddit feeds rather than names looked up.
    if (pieces.size() == 1) {
        order = world_.frontpage(FrontpageFeed::home, pieces[0].toStdString());
    } else if ((pieces.size() == 2 || pieces.size() == 3) && pieces[0] == QLatin1String("r")) {
        const std::string sort = pieces.size() == 3 ? pieces[2].toStdString() : "hot";
        if (pieces[1] == QLatin1String("popular")) {
            order = world_.frontpage(FrontpageFeed::popular, sort);
        } else if (pieces[1] == QLatin1String("all")) {
            order = world_.frontpage(FrontpageFeed::all, sort);
        } else if (const auto* s = world_.subreddit(pieces[1].toStdString())) {
            order = world_.subredditFeed(world_.subredditIndex(*s), sort);
        }
    }
    // A path of another shape, an unknown subreddit, or no order from the world gives 404.
    if (!order) return errorAnswer(404, QStringLiteral("Not Found"));

    std::size_t start = 0;
    const QString after = query.queryItemValue(QStringLiteral("after"));
    if (!after.isEmpty()) {
        // The cursor is the full name of the last post on the previous page, so the page begins
        // just after it.
        const std::string id = stripped(after, "t3");
        const auto at = std::find_if(order->begin(), order->end(), [&](int i) {
            return world_.posts()[std::size_t(i)].id == id;
        });
        // An unknown cursor gives an empty page, as the service does.
        start = at == order->end() ? order->size() : std::size_t(at - order->begin()) + 1;
    }
    // With 30 posts and the default 25, the first page covers 0 to 24 and names the 25th post as
    // after. The next page covers 25 to 29 and, ending the list, has no cursor.
    const std::size_t end =
        std::min(order->size(), start + std::size_t(pageSize(query, defaultPageSize)));
    QJsonArray children;
    for (std::size_t k = start; k < end; ++k)
        children.append(json_->link(world_.posts()[std::size_t((*order)[k])]));
    std::optional<std::string> next;
    // An empty page never carries a cursor.
    if (end < order->size() && end > start)
        next = "t3_" + world_.posts()[std::size_t((*order)[end - 1])].id;
    return jsonAnswer(200, DemoJson::listing(children, next));
}

DemoAnswer DemoService::comments(const QString& id) {
    const DemoPost* post = world_.post(id.toStdString());
    // Posts are looked up by bare id, without the t3_ prefix.
    if (!post) return errorAnswer(404, QStringLiteral("Not Found"));
    return jsonAnswer(200, QJsonDocument(json_->commentsPage(*post)));
}

DemoAnswer DemoService::moreChildren(const QUrlQuery& parameters) {
    const DemoPost* post =
        world_.post(stripped(parameters.queryItemValue(QStringLiteral("link_id")), "t3"));
    // A missing link is reported inside a 200 answer as a json.errors list, not as an HTTP error.
    if (!post) {
        return jsonAnswer(
            200, QJsonObject{
                     {"json", QJsonObject{{"errors", QJsonArray{QJsonArray{
                                                         "INVALID_ID", "that link does not exist",
                                                         "link_id"}}}}}});
    }
    std::vector<std::string> ids;
    const QString children =
        parameters.queryItemValue(QStringLiteral("children"), QUrl::FullyDecoded);
    // "a, b,,c" gives the ids "a", "b" and "c": empty entries are dropped and spaces trimmed.
    for (const auto& id : children.split(QLatin1Char(','), Qt::SkipEmptyParts))
        ids.push_back(id.trimmed().toStdString());
    return jsonAnswer(200, json_->moreChildren(*post, ids));
}

DemoAnswer DemoService::vote(const QUrlQuery& form) {
    const QString fullName = form.queryItemValue(QStringLiteral("id"));
    bool ok = false;
    const int direction = form.queryItemValue(QStringLiteral("dir")).toInt(&ok);
    // Only -1, 0 and 1 are accepted; dir=0 is passed to votes_ like the others.
    if (!ok || direction < -1 || direction > 1)
        return errorAnswer(400, QStringLiteral("Bad Request"));
    const DemoPost* post = nullptr;
    // A comment vote is checked against the post holding the comment, so a subreddit refusing
    // votes refuses both kinds.
    if (fullName.startsWith(QLatin1String("t3_"))) post = world_.post(stripped(fullName, "t3"));
    if (fullName.startsWith(QLatin1String("t1_")))
        post = world_.postOfComment(stripped(fullName, "t1"));
    if (!post) return errorAnswer(400, QStringLiteral("Bad Request"));
    if (world_.subreddits()[std::size_t(post->subreddit)].refusesVotes)
        return jsonAnswer(403,
                          QJsonObject{{"message", "Forbidden"},
                                      {"error", 403},
                                      {"reason", "this subreddit is archived: votes are closed"}});
    // The vote is keyed by the full name with its prefix, as the client sent it.
    votes_.set(fullName.toStdString(), direction);
    return jsonAnswer(200, QJsonObject());
}

DemoAnswer DemoService::subscriptions(const QUrlQuery& query) {
    std::vector<const DemoSubreddit*> subscribed;
    for (const auto& s : world_.subreddits()) {
        if (s.subscribed) subscribed.push_back(&s);
    }
    // Sorted by name ignoring case, so the order the cursor walks stays the same between pages.
    std::sort(subscribed.begin(), subscribed.end(), [](const auto* a, const auto* b) {
        return QString::fromStdString(a->name).compare(QString::fromStdString(b->name),
                                                       Qt::CaseInsensitive) < 0;
    });
    std::size_t start = 0;
    const QString after = query.queryItemValue(QStringLiteral("after"));
    if (!after.isEmpty()) {
        const std::string id = stripped(after, "t5");
        const auto at = std::find_if(subscribed.begin(), subscribed.end(),
                                     [&](const auto* s) { return s->id == id; });
        // With six subscriptions and a page size of 4, the first page gives four and a cursor
        // naming the fourth. The second gives the last two and no cursor.
        start =
            at == subscribed.end() ? subscribed.size() : std::size_t(at - subscribed.begin()) + 1;
    }
    const std::size_t end =
        std::min(subscribed.size(), start + std::size_t(pageSize(query, subscriptionPageSize)));
    QJsonArray children;
    for (std::size_t k = start; k < end; ++k) children.append(json_->subreddit(*subscribed[k]));
    std::optional<std::string> next;
    if (end < subscribed.size() && end > start) next = "t5_" + subscribed[end - 1]->id;
    return jsonAnswer(200, DemoJson::listing(children, next));
}

DemoAnswer DemoService::searchNames(const QUrlQuery& query) {
    // Only the exact text "true" includes over-18 names.
    const bool over18 =
        query.queryItemValue(QStringLiteral("include_over_18")) == QLatin1String("true");
    QJsonArray names;
    for (const auto& name : world_.searchNames(
             query.queryItemValue(QStringLiteral("query"), QUrl::FullyDecoded).toStdString(),
             over18))
        names.append(QString::fromStdString(name));
    return jsonAnswer(200, QJsonObject{{"names", names}});
}

DemoAnswer DemoService::me() {
    // A fixed account. created_utc lies three 365-day years before the world's time.
    return jsonAnswer(200, QJsonObject{{"name", "demo_reader"},
                                       {"id", "demo1"},
                                       {"created_utc", world_.now() - 3 * 365 * 86400.0},
                                       {"link_karma", 1234},
                                       {"comment_karma", 5678},
                                       {"has_verified_email", true},
                                       {"over_18", false},
                                       {"icon_img", ""}});
}

DemoAnswer DemoService::authorizePage(const QUrlQuery& query) {
    const QString clientId = query.queryItemValue(QStringLiteral("client_id"));
    const QString redirect =
        query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded);
    const QString state = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    const QString scope = query.queryItemValue(QStringLiteral("scope"), QUrl::FullyDecoded);
    // The client id must match the authority's. The problem page quotes it, and DemoPages::problem
    // escapes it.
    if (clientId != authority_.clientId())
        return htmlAnswer(
            400, DemoPages::problem(
                     QStringLiteral("Unknown program"),
                     QStringLiteral("The client id \"%1\" is not the demo's.").arg(clientId)));
    // The redirect must be present and parse as a URL. A state is required so that it can be
    // handed back on the redirect.
    if (query.queryItemValue(QStringLiteral("response_type")) != QLatin1String("code") ||
        !QUrl(redirect).isValid() || redirect.isEmpty() || state.isEmpty())
        return htmlAnswer(
            400,
            DemoPages::problem(
                QStringLiteral("Bad request"),
                QStringLiteral(
                    "The sign-in address lacks its response type, state or redirect address.")));
    // Builds the decide address behind the Allow and Decline links. It carries state, redirect_uri
    // and scope along, so the decision needs nothing stored between the two requests.
    auto decision = [&](const char* choice) {
        QUrl url(baseUrl() + QStringLiteral("/api/v1/authorize/decide"));
        QUrlQuery items;
        items.addQueryItem(QStringLiteral("decision"), QLatin1String(choice));
        for (const auto& [name, value] :
             {std::pair{"state", state}, {"redirect_uri", redirect}, {"scope", scope}})
            items.addQueryItem(QLatin1String(name),
                               QString::fromLatin1(QUrl::toPercentEncoding(value)));
        url.setQuery(items.query(QUrl::FullyEncoded), QUrl::StrictMode);
        return url;
    };
    return htmlAnswer(
        200, DemoPages::authorize(clientId, scope, decision("allow"), decision("decline")));
}

DemoAnswer DemoService::authorizeDecision(const QUrlQuery& query) {
    const QString redirect =
        query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded);
    const QString state = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    const QString scope = query.queryItemValue(QStringLiteral("scope"), QUrl::FullyDecoded);
    // Works only from the parameters carried in its own address; nothing from the authorize
    // request is kept.
    QUrl target(redirect);
    if (redirect.isEmpty() || !target.isValid())
        return htmlAnswer(400, DemoPages::problem(QStringLiteral("Bad request"),
                                                  QStringLiteral("No redirect address.")));
    // Starting from the redirect's own query keeps any items it already had. state is appended,
    // then code or error.
    QUrlQuery items(target);
    items.addQueryItem(QStringLiteral("state"),
                       QString::fromLatin1(QUrl::toPercentEncoding(state)));
    // Anything but "allow", a missing decision included, is answered as access_denied.
    if (query.queryItemValue(QStringLiteral("decision")) == QLatin1String("allow")) {
        // The code is issued with this redirect address and scope.
        items.addQueryItem(QStringLiteral("code"), authority_.issueCode(redirect, scope));
    } else {
        items.addQueryItem(QStringLiteral("error"), QStringLiteral("access_denied"));
    }
    target.setQuery(items.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return redirectAnswer(target);
}

DemoAnswer DemoService::token(const QHttpServerRequest& request) {
    const auto outcome = authority_.token(request.value("Authorization"), request.body());
    // Each refusal maps to its own answer: a bad client gives 401, and a bad grant or grant type
    // gives 400 with an error name.
    if (const auto* refusal = std::get_if<DemoAuthority::Refusal>(&outcome)) {
        switch (*refusal) {
            case DemoAuthority::Refusal::invalidClient:
                return errorAnswer(401, QStringLiteral("Unauthorized"));
            case DemoAuthority::Refusal::invalidGrant:
                return jsonAnswer(400, QJsonObject{{"error", "invalid_grant"}});
            case DemoAuthority::Refusal::unsupportedGrantType:
                return jsonAnswer(400, QJsonObject{{"error", "unsupported_grant_type"}});
        }
    }
    // Reached only when no refusal was returned, so the variant holds a Grant.
    const auto& grant = std::get<DemoAuthority::Grant>(outcome);
    QJsonObject body{{"access_token", grant.accessToken},
                     {"token_type", "bearer"},
                     {"expires_in", double(grant.expiresIn)},
                     {"scope", grant.scope}};
    // refresh_token is sent only when the authority issued one.
    if (!grant.refreshToken.isEmpty()) body["refresh_token"] = grant.refreshToken;
    return jsonAnswer(200, body);
}

DemoAnswer DemoService::picture(const QHttpServerRequest& request, const QString& path) {
    const auto wanted = DemoPictures::parse(path);
    if (!wanted) return errorAnswer(404, QStringLiteral("Not Found"));
    const QByteArray tag = DemoPictures::etag(*wanted);
    // Both the 304 and the 200 answers carry the validator and a one-day cache lifetime.
    const std::vector<std::pair<QByteArray, QByteArray>> caching{
        {"ETag", tag}, {"Cache-Control", "public, max-age=86400"}};
    // The tag is compared byte for byte with If-None-Match, so a list of tags or a weak tag does
    // not match, and the picture is drawn again.
    if (request.value("If-None-Match") == tag) return {304, {}, {}, caching};
    EncodedPicture drawn = DemoPictures::draw(*wanted);
    return {200, drawn.contentType, std::move(drawn.bytes), caching};
}

DemoAnswer DemoService::videoFile(const QString& name) {
    if (!video_) return errorAnswer(404, QStringLiteral("Not Found"));
    // The public playlist name maps to the clip's own playlist file; other names pass to the clip
    // as they are.
    const bool playlist = name == QLatin1String("HLSPlaylist.m3u8");
    const QString path =
        video_->file(playlist ? QString::fromLatin1(DemoVideoClip::playlistName) : name);
    // An empty path means no such file. The answer is 503 while the clip is being made, 404 with
    // the reason if making it failed, and plain 404 otherwise.
    if (path.isEmpty()) {
        if (video_->state() == DemoVideoClip::State::making)
            return errorAnswer(503, QStringLiteral("The clip is still being made"));
        return errorAnswer(404, video_->state() == DemoVideoClip::State::failed
                                    ? QStringLiteral("No clip: ") + video_->problem()
                                    : QStringLiteral("Not Found"));
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return errorAnswer(404, QStringLiteral("Not Found"));
    return {200,
            playlist ? "application/vnd.apple.mpegurl" : "video/MP2T",
            file.readAll(),
            {{"Cache-Control", "public, max-age=86400"}}};
}

// id is the bare post id taken from a permalink or gallery address.
DemoAnswer DemoService::webPost(const QString& id) {
    const DemoPost* post = world_.post(id.toStdString());
    if (!post)
        return htmlAnswer(
            404, DemoPages::problem(QStringLiteral("Not found"), QStringLiteral("No such post.")));
    // json_ supplies the picture addresses, so this page relies on listen having run.
    return htmlAnswer(200, DemoPages::post(*post, *json_));
}

}  // namespace Tavrin::Demo
