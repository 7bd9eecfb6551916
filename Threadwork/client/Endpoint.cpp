/*
 * Builds the HTTP request for each kind of API call that an Endpoint holds in its variant
 * `value_`. The path, query parameters, method, headers and body are each found by visiting the
 * variant, and urlRequest puts them together on a base URL. Before anything is joined, the texts
 * that the path takes from the payload are checked, and no request is built unless they hold only
 * letters, digits and "_". Vote is the one POST, with a form body. Every other case is a GET that
 * carries its data in the query, and description gives a log text for each case.
 */
#include "Threadwork/client/Endpoint.h"

#include <QUuid>
#include <algorithm>

namespace Threadwork {
namespace {

// Merges several lambdas into one callable, so std::visit runs the lambda whose parameter type
// matches the alternative the variant holds.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
// Deduction guide: lets `Overloaded{...}` be written without template arguments, with the types
// taken from the lambdas.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// The home feed has no prefix, so its path is only "/" plus the sort: home with hot gives "/hot",
// and popularPosts with top gives "/r/popular/top". The return after the switch catches a value
// outside the enumerators.
const char* categoryPrefix(FrontpageCategory category) {
    switch (category) {
        case FrontpageCategory::home:
            return "";
        case FrontpageCategory::popularPosts:
            return "/r/popular";
        case FrontpageCategory::allPosts:
            return "/r/all";
    }
    return "";
}

// Booleans go into query parameters as the words "true" and "false".
const char* flag(bool value) {
    return value ? "true" : "false";
}

// The vote form's "dir" value: upvote 1, downvote -1, unvote 0.
int direction(VoteAction action) {
    switch (action) {
        case VoteAction::upvote:
            return 1;
        case VoteAction::downvote:
            return -1;
        case VoteAction::unvote:
            return 0;
    }
    return 0;
}

// A first page has no cursor, so "after" is left out of the query entirely rather than sent empty.
void addAfter(std::map<std::string, std::string>& parameters, const std::optional<ThingId>& after) {
    if (after) parameters["after"] = after->rawValue();
}

// Log text only: "nil" stands for a missing cursor or id.
std::string optionalId(const std::optional<ThingId>& id) {
    return id ? id->rawValue() : "nil";
}

// What may stand in a path segment: the service names subreddits and posts with letters, digits
// and "_" only, and anything else ("..", "/", "?", "#", "%") would change where the request goes.
bool isPathSegment(const std::string& text) {
    // An empty text is rejected as well, because it would leave an empty segment in the path. The
    // check runs over single chars, so every byte of a non-ASCII UTF-8 name falls outside the
    // ranges and fails.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_';
    });
}

// The texts that the path takes from the payload.
bool hasValidPathSegments(const Endpoint::Case& value) {
    // Only SubredditLinks and Comments put payload text into the path. MoreComments sends its link
    // in the query, so every other case passes.
    if (const auto* links = std::get_if<Endpoint::SubredditLinks>(&value))
        return isPathSegment(links->subreddit);
    if (const auto* comments = std::get_if<Endpoint::Comments>(&value))
        return isPathSegment(comments->link.identifier);
    return true;
}

}  // namespace

// `new_` maps to "new"; only the frontpage order has "best".
const char* sortSegment(FrontpageSortOrder order) {
    switch (order) {
        case FrontpageSortOrder::best:
            return "best";
        case FrontpageSortOrder::hot:
            return "hot";
        case FrontpageSortOrder::new_:
            return "new";
        case FrontpageSortOrder::top:
            return "top";
        case FrontpageSortOrder::rising:
            return "rising";
        case FrontpageSortOrder::controversial:
            return "controversial";
    }
    return "";
}

// The subreddit orders share their texts with the frontpage ones but have no "best".
const char* sortSegment(SubredditSortOrder order) {
    switch (order) {
        case SubredditSortOrder::hot:
            return "hot";
        case SubredditSortOrder::new_:
            return "new";
        case SubredditSortOrder::top:
            return "top";
        case SubredditSortOrder::rising:
            return "rising";
        case SubredditSortOrder::controversial:
            return "controversial";
    }
    return "";
}

// Example: SubredditLinks{"swift", hot} gives "/r/swift/hot", and Comments gives "/comments/" plus
// the link's identifier. No checks happen here; urlRequest validates the segments before it calls
// this.
std::string Endpoint::path() const {
    return std::visit(
        Overloaded{
            [](const FrontpageLinks& e) {
                return std::string(categoryPrefix(e.category)) + "/" + sortSegment(e.sortOrder);
            },
            [](const SubredditLinks& e) {
                return "/r/" + e.subreddit + "/" + sortSegment(e.sortOrder);
            },
            [](const Subreddits&) { return std::string("/subreddits/mine/subscriber"); },
            [](const Comments& e) { return "/comments/" + e.link.identifier; },
            [](const MoreComments&) { return std::string("/api/morechildren"); },
            [](const Vote&) { return std::string("/api/vote"); },
            [](const SearchSubreddits&) { return std::string("/api/search_reddit_names"); },
        },
        value_);
}

// Every listing asks for raw_json=1 and adds the cursor when there is one. Comments sends a fixed
// set. Vote sends nothing here, because its data goes in the body. Search builds its own set
// without raw_json.
std::map<std::string, std::string> Endpoint::parameters() const {
    using Map = std::map<std::string, std::string>;
    return std::visit(
        Overloaded{
            [](const FrontpageLinks& e) {
                Map p{{"raw_json", "1"}};
                addAfter(p, e.after);
                return p;
            },
            [](const SubredditLinks& e) {
                Map p{{"raw_json", "1"}};
                addAfter(p, e.after);
                return p;
            },
            [](const Subreddits& e) {
                Map p{{"raw_json", "1"}};
                addAfter(p, e.after);
                return p;
            },
            [](const Comments&) {
                return Map{{"raw_json", "1"},    {"context", "0"},       {"showedits", "false"},
                           {"showmore", "true"}, {"sort", "confidence"}, {"threaded", "true"},
                           {"truncate", "0"}};
            },
            [](const MoreComments& e) {
                // The children are joined with commas: identifiers "a1" and "b2" give "a1,b2", and
                // an empty list gives an empty value. The children use `identifier`, while link_id
                // uses the full `rawValue()`.
                std::string children;
                for (const auto& child : e.children) {
                    if (!children.empty()) children += ",";
                    children += child.identifier;
                }
                return Map{{"raw_json", "1"},
                           {"api_type", "json"},
                           {"link_id", e.link.rawValue()},
                           {"limit_children", "false"},
                           {"sort", "confidence"},
                           {"children", children}};
            },
            [](const Vote&) { return Map{}; },
            [](const SearchSubreddits& e) {
                // search_query_id is a new upper-case UUID without braces on each call, so two
                // calls to parameters() for the same search give different queries.
                return Map{
                    {"query", e.query},
                    {"exact", flag(e.exact)},
                    {"include_over_18", flag(e.includeOver18)},
                    {"include_unadvertisable", flag(e.includeUnadvertisable)},
                    {"typeahead_active", flag(e.typeahead)},
                    {"search_query_id",
                     QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString()}};
            },
        },
        value_);
}

// Vote is the only POST; every other case is a GET.
QByteArray Endpoint::method() const {
    return std::holds_alternative<Vote>(value_) ? "POST" : "GET";
}

// Only Vote has a body, so only Vote gets the form content type.
std::vector<Http::HttpRequest::Header> Endpoint::headers() const {
    if (!std::holds_alternative<Vote>(value_)) return {};
    return {{"Content-Type", "application/x-www-form-urlencoded"}};
}

// std::map walks its keys in sorted order, so an upvote gives "dir=1&id=<thing>&rank=2" before
// percent-encoding. The result is nullopt for every case except Vote.
std::optional<QByteArray> Endpoint::body() const {
    const auto* vote = std::get_if<Vote>(&value_);
    if (!vote) return std::nullopt;
    const std::map<std::string, std::string> form{{"id", vote->thing.rawValue()},
                                                  {"dir", std::to_string(direction(vote->vote))},
                                                  {"rank", "2"}};
    QString joined;
    for (const auto& [name, value] : form) {
        if (!joined.isEmpty()) joined += '&';
        joined += QString::fromStdString(name) + '=' + QString::fromStdString(value);
    }
    // The query-allowed set: "&" and "=" survive.
    return QUrl::toPercentEncoding(joined, "!$&'()*+,;=:@/?");
}

// Gives nullopt, so no request is built, in three cases: a payload segment fails isPathSegment,
// the joined URL is invalid or relative (an empty baseUrl leaves only the path), or the query
// breaks the URL. The segments are checked first, before they are joined into the URL.
std::optional<Http::HttpRequest> Endpoint::urlRequest(const std::string& baseUrl) const {
    if (!hasValidPathSegments(value_)) return std::nullopt;
    QUrl url(QString::fromStdString(baseUrl + path()), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative()) return std::nullopt;
    std::vector<std::pair<QString, QString>> items;
    for (const auto& [name, value] : parameters()) {
        items.emplace_back(QString::fromStdString(name), QString::fromStdString(value));
    }
    // Http::encodeQuery gets the parameters in map key order, and the query is set in strict mode
    // so that a bad encoding makes the URL invalid.
    url.setQuery(QString::fromLatin1(Http::encodeQuery(items)), QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    Http::HttpRequest request;
    request.url = url;
    request.method = method();
    request.headers = headers();
    request.body = body();
    return request;
}

// The frontpage text reuses path() through a temporary Endpoint. Subreddit names and search
// queries are quoted, and missing cursors show as "nil".
std::string Endpoint::description() const {
    return std::visit(
        Overloaded{
            [](const FrontpageLinks& e) {
                return "frontpageLinks(path: " + Endpoint(e).path() +
                       ", after: " + optionalId(e.after) + ")";
            },
            [](const SubredditLinks& e) {
                return "subredditLinks(subreddit: \"" + e.subreddit +
                       "\", sortOrder: " + sortSegment(e.sortOrder) +
                       ", after: " + optionalId(e.after) + ")";
            },
            [](const Subreddits& e) { return "subreddits(after: " + optionalId(e.after) + ")"; },
            [](const Comments& e) { return "comments(link: " + e.link.rawValue() + ")"; },
            [](const MoreComments& e) {
                return "moreComments(link: " + e.link.rawValue() +
                       ", children: " + std::to_string(e.children.size()) + ")";
            },
            [](const Vote& e) {
                return "vote(thing: " + e.thing.rawValue() +
                       ", dir: " + std::to_string(direction(e.vote)) + ")";
            },
            [](const SearchSubreddits& e) {
                return "searchSubreddits(query: \"" + e.query + "\")";
            },
        },
        value_);
}

}  // namespace Threadwork
