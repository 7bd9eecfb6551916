#include <gtest/gtest.h>

#include "Tavrin/sync/LinkUrlKind.h"

using Tavrin::classifyLinkUrl;
using Tavrin::LinkUrlKind;
using Case = LinkUrlKind::Case;

namespace {

struct Classification {
    const char* address;
    std::optional<LinkUrlKind> kind;
};

const Classification classifications[] = {
    // Image hosts: the fixtures', Imgur's and the service's own.
    {"https://images.tavrin.test/a.jpg?w=640&h=480", LinkUrlKind::of(Case::image)},
    {"https://i.imgur.com/abc.png", LinkUrlKind::of(Case::image)},
    {"https://i.redd.it/xyz.jpg", LinkUrlKind::of(Case::image)},
    {"https://imgur.com/abc", std::nullopt},
    {"https://preview.redd.it/xyz.jpg?width=640", std::nullopt},
    // The service's video host, whatever the path.
    {"https://v.redd.it/tvideo", LinkUrlKind::of(Case::redditVideo)},
    // YouTube: watch pages on the three web hosts, anything on the short-link host.
    {"https://www.youtube.com/watch?v=dQw4w9WgXcQ", LinkUrlKind::of(Case::youtube)},
    {"https://youtube.com/watch?v=dQw4w9WgXcQ", LinkUrlKind::of(Case::youtube)},
    {"https://m.youtube.com/watch?v=dQw4w9WgXcQ", LinkUrlKind::of(Case::youtube)},
    {"https://youtu.be/dQw4w9WgXcQ", LinkUrlKind::of(Case::youtube)},
    {"https://www.youtube.com/channel/UC123", std::nullopt},
    {"https://www.youtube.com/watch/", std::nullopt},
    // Permalinks on the three web hosts: five pieces a post, six a comment in it.
    {"https://www.reddit.com/r/news/comments/abc123/some_title/", LinkUrlKind::post("abc123")},
    {"https://reddit.com/r/news/comments/abc123/some_title", LinkUrlKind::post("abc123")},
    {"https://old.reddit.com/r/news/comments/abc123/some_title/", LinkUrlKind::post("abc123")},
    {"https://www.reddit.com/r/news/comments/abc123/some_title/def456/",
     LinkUrlKind::post("abc123", "def456")},
    {"https://www.reddit.com//r//news/comments/abc123//some_title", LinkUrlKind::post("abc123")},
    // Only the number of pieces counts, not their names.
    {"https://www.reddit.com/a/b/c/d/e", LinkUrlKind::post("d")},
    {"https://www.reddit.com/r/news/comments/abc123/", std::nullopt},
    {"https://www.reddit.com/r/news/comments/abc123/t/c/extra", std::nullopt},
    {"https://www.reddit.com/", std::nullopt},
    // The short-link host and other hosts of the service are not web hosts.
    {"https://redd.it/abc123", std::nullopt},
    {"https://new.reddit.com/r/news/comments/abc123/some_title/", std::nullopt},
    {"https://example.com/r/news/comments/abc123/some_title/", std::nullopt},
    // No host: a permalink typed without its scheme, a bare word.
    {"www.reddit.com/r/news/comments/abc123/some_title/", std::nullopt},
    {"news", std::nullopt},
    {"", std::nullopt},
};

TEST(LinkUrlKind, ClassifiesByHostAndPath) {
    for (const auto& c : classifications) {
        EXPECT_EQ(classifyLinkUrl(QUrl(QString::fromUtf8(c.address))), c.kind) << c.address;
    }
}

// The address type lower-cases hosts as it parses them, as host names are: an upper-case host
// of the web site is the web site.
TEST(LinkUrlKind, HostsCompareAsTheAddressTypeNormalisesThem) {
    EXPECT_EQ(classifyLinkUrl(QUrl("https://WWW.REDDIT.COM/r/news/comments/abc123/t/")),
              LinkUrlKind::post("abc123"));
    // Paths are compared exactly.
    EXPECT_EQ(classifyLinkUrl(QUrl("https://www.youtube.com/WATCH?v=x")), std::nullopt);
}

}  // namespace
