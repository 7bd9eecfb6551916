#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Tavrin/presentation/LinkPolicy.h"

using Tavrin::LinkPolicy;

namespace {

struct Case {
    const char* link;
    std::optional<const char*> opens;  // none: refused
    const char* refusalSays = "";
};

TEST(LinkPolicy, WebPagesAndTheSitesPathsOpenEverythingElseIsRefused) {
    const LinkPolicy policy(QUrl("https://www.reddit.com"));
    const std::vector<Case> cases{
        {"https://example.com/a?b=c#d", "https://example.com/a?b=c#d"},
        {"http://example.com/", "http://example.com/"},
        {"HTTPS://Example.COM/x", "https://example.com/x"},
        {"/r/AskScience", "https://www.reddit.com/r/AskScience"},
        {"/u/someone/", "https://www.reddit.com/u/someone/"},
        {"/r/x/comments/abc/t/?context=3", "https://www.reddit.com/r/x/comments/abc/t/?context=3"},
        {"r/AskScience", "https://www.reddit.com/r/AskScience"},
        {"u/someone", "https://www.reddit.com/u/someone"},
        {"user/someone", "https://www.reddit.com/user/someone"},
        // A path of the site, never a file of this computer.
        {"/etc/passwd", "https://www.reddit.com/etc/passwd"},
        {"//cdn.example.net/a.png", "https://cdn.example.net/a.png"},
        {"https://www.reddit.com@evil.example/r/x", "https://evil.example/r/x"},
        {"https://user:secret@example.com/", "https://example.com/"},
        {"javascript:alert(1)", std::nullopt, "\u201cjavascript:\u201d"},
        {"JavaScript:alert(1)", std::nullopt, "\u201cjavascript:\u201d"},
        {"data:text/html,<script>alert(1)</script>", std::nullopt, "\u201cdata:\u201d"},
        {"smb://server/share", std::nullopt, "\u201csmb:\u201d"},
        {"file:///etc/passwd", std::nullopt, "\u201cfile:\u201d"},
        {"file:///dev/zero", std::nullopt, "file:///dev/zero"},
        {"mailto:someone@example.com", std::nullopt, "\u201cmailto:\u201d"},
        {"tavrin://auth/callback?code=x", std::nullopt, "\u201ctavrin:\u201d"},
        {"ftp://example.com/file", std::nullopt, "\u201cftp:\u201d"},
        {"notes/today.txt", std::nullopt, "not the address of a web page"},
        {"../../.ssh/id_rsa", std::nullopt, "not the address of a web page"},
        {"#section", std::nullopt, "not the address of a web page"},
        {"http:///no-host", std::nullopt, "\u201chttp:\u201d"},
        {"", std::nullopt, "no address"},
    };
    for (const Case& c : cases) {
        const auto decision = policy.decide(QString::fromUtf8(c.link));
        const QString description = policy.describe(QUrl(QString::fromUtf8(c.link)));
        if (c.opens) {
            ASSERT_TRUE(decision.ok()) << c.link << ": " << decision.error().message.toStdString();
            EXPECT_EQ(decision.value(), QUrl(QString::fromUtf8(*c.opens))) << c.link;
            EXPECT_EQ(description, QString::fromUtf8(*c.opens)) << c.link;
            continue;
        }
        ASSERT_FALSE(decision.ok())
            << c.link << " opens " << decision.value().toString().toStdString();
        EXPECT_TRUE(decision.error().message.contains(QString::fromUtf8(c.refusalSays)))
            << c.link << ": " << decision.error().message.toStdString();
        EXPECT_EQ(description, decision.error().message) << c.link;
    }
}

TEST(LinkPolicy, TheSitesPathsResolveAgainstTheWebAddressItIsGiven) {
    const LinkPolicy policy(QUrl("http://127.0.0.1:47613"));
    EXPECT_EQ(policy.decide(QStringLiteral("/r/x")).value(), QUrl("http://127.0.0.1:47613/r/x"));
    EXPECT_EQ(policy.decide(QStringLiteral("u/y")).value(), QUrl("http://127.0.0.1:47613/u/y"));
}

// What the pointer shows is what opens: percent-encoded, so that no character can pass for
// another, and cut after its start on a very long address.
TEST(LinkPolicy, TheHoverTextIsTheEncodedTargetCutWhenVeryLong) {
    const LinkPolicy policy(QUrl("https://www.reddit.com"));
    EXPECT_EQ(policy.describe(QUrl("https://example.com/\u202Egnp.exe")),
              "https://example.com/%E2%80%AEgnp.exe");
    const QString longPath(5000, QLatin1Char('a'));
    const QString shown = policy.describe(QUrl("https://example.com/" + longPath));
    EXPECT_LT(shown.size(), 400);
    EXPECT_TRUE(shown.startsWith("https://example.com/aaa"));
}

}  // namespace
