/*
 * Sorts an address into the cases the program treats specially by checking fixed host lists in a
 * set order: image hosts, the video host, YouTube hosts, then the service's web hosts. For the web
 * hosts, permalinkKind splits the path to find a post and an optional comment identifier. The
 * first list that matches decides the result.
 */
#include "Tavrin/sync/LinkUrlKind.h"

#include <QStringList>
#include <array>

#include "Threadwork/client/testdata/TestData.h"

namespace Tavrin {
namespace {

const std::array<const char*, 3> imageHosts{Threadwork::testImageHost, "i.imgur.com", "i.redd.it"};
const char* const videoHost = "v.redd.it";
const std::array<const char*, 3> youtubeWebHosts{"www.youtube.com", "youtube.com", "m.youtube.com"};
const char* const youtubeShortLinkHost = "youtu.be";
const std::array<const char*, 3> webHosts{"www.reddit.com", "reddit.com", "old.reddit.com"};

template <std::size_t N>
bool isOneOf(const QString& host, const std::array<const char*, N>& hosts) {
    for (const char* candidate : hosts) {
        if (host == QLatin1String(candidate)) return true;
    }
    return false;
}

// Permalinks: r / subreddit / comments / id / slug, and a comment's id after them. Only the
// number of pieces counts.
std::optional<LinkUrlKind> permalinkKind(const QString& path) {
    // SkipEmptyParts drops the empty piece before the leading slash and any from trailing or
    // doubled slashes. For example, "/r/pics/comments/abc/title/" gives five pieces and post
    // "abc".
    const QStringList pieces = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (pieces.size() == 5) return LinkUrlKind::post(pieces[3].toStdString());
    // "/r/pics/comments/abc/title/def" gives post "abc" with comment "def". Any other count, such
    // as the two pieces of a subreddit page, gives none.
    if (pieces.size() == 6)
        return LinkUrlKind::post(pieces[3].toStdString(), pieces[5].toStdString());
    return std::nullopt;
}

}  // namespace

std::optional<LinkUrlKind> classifyLinkUrl(const QUrl& url) {
    if (!url.isValid()) return std::nullopt;
    const QString host = url.host();
    if (host.isEmpty()) return std::nullopt;
    if (isOneOf(host, imageHosts)) return LinkUrlKind::of(LinkUrlKind::Case::image);
    if (host == QLatin1String(videoHost)) return LinkUrlKind::of(LinkUrlKind::Case::redditVideo);
    // On a YouTube web host only the exact path "/watch" counts, so a channel page falls through
    // the later checks and gives none.
    if (isOneOf(host, youtubeWebHosts) && url.path() == QLatin1String("/watch"))
        return LinkUrlKind::of(LinkUrlKind::Case::youtube);
    if (host == QLatin1String(youtubeShortLinkHost))
        return LinkUrlKind::of(LinkUrlKind::Case::youtube);
    // A web-host address that is not a permalink returns none here and is not checked against
    // anything else.
    if (isOneOf(host, webHosts)) return permalinkKind(url.path());
    return std::nullopt;
}

}  // namespace Tavrin
