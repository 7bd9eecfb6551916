/*
 * Test fixtures that run the demo service in the test's own event loop and talk to it over real
 * HTTP. fetch sends one request with redirects and the HTTP cache turned off, then gathers the
 * status, body and lower-cased headers. DemoTest starts the service on a free port and then builds
 * an API client aimed at it. It offers await to block on an ApiSingle, decide to click Allow or
 * Decline on the authorisation page, and signIn to run the whole code flow. The service's clock is
 * real time plus clockOffset, so a test can move it forward. DemoSyncTest adds a store in a
 * temporary directory and a synchronisation service, and signs in while it is constructed.
 */
#pragma once

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Basalt/log/LogCapture.h"
#include "Tavrin/store/RedditStore.h"
#include "Tavrin/sync/RedditService.h"
#include "Threadwork/client/RedditApi.h"
#include "demo/DemoService.h"
#include "support/EventLoop.h"

namespace DemoTesting {

using namespace std::chrono_literals;
using Tavrin::Demo::DemoService;
using Tavrin::Demo::DemoWorld;

inline constexpr const char* subsystem = "app.tavrin.Test";
inline constexpr const char* redirectUri = "tavrin://auth/callback";

// A plain HTTP exchange with the demo, redirects not followed.
struct HttpAnswer {
    int status = 0;
    QByteArray body;
    std::map<QByteArray, QByteArray> headers;  // names in lower case

    // The requested name is lower-cased before lookup, so "Content-Type" and "content-type" find
    // the same entry; an absent header gives an empty array.
    QByteArray header(const char* name) const {
        auto found = headers.find(QByteArray(name).toLower());
        return found == headers.end() ? QByteArray() : found->second;
    }
};

// Each call uses its own network manager and spins the event loop for up to 30 seconds; on timeout
// a failure is recorded, but the answer is still built from the unfinished reply.
inline HttpAnswer fetch(const QUrl& url,
                        const std::vector<std::pair<QByteArray, QByteArray>>& headers = {},
                        const std::optional<QByteArray>& postBody = std::nullopt) {
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    // With manual redirects a 302 comes back as it is, with its Location header, which decide
    // relies on.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    // Plain answers: the HTTP cache would hide the service's own 304s.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    for (const auto& [name, value] : headers) request.setRawHeader(name, value);
    // A POST is sent when postBody is given, otherwise a GET; reply is declared after network, so
    // it is destroyed before the manager that made it.
    std::unique_ptr<QNetworkReply> reply(postBody ? network.post(request, *postBody)
                                                  : network.get(request));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return reply->isFinished(); }, 30s))
        << url.toString().toStdString();
    HttpAnswer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    // Keys are stored lower-cased so that header() can find them whatever case the server used.
    for (const auto& [name, value] : reply->rawHeaderPairs())
        answer.headers[name.toLower()] = value;
    return answer;
}

// The demo world in the test's own event loop, the real API client against it, and a real store
// filled by the real synchronisation service.
class DemoTest : public ::testing::Test {
protected:
    // Member initialisers run before this body, so listening already holds the result of
    // service.listen(0) here; any clock in the given options is replaced by withClock.
    explicit DemoTest(Tavrin::Demo::DemoServiceOptions options = {})
        : service(withClock(std::move(options))) {
        EXPECT_TRUE(listening);
    }

    Tavrin::Demo::DemoServiceOptions withClock(Tavrin::Demo::DemoServiceOptions options) {
        // The service's clock follows the real one unless a test moves it on.
        options.clock = [this] { return QDateTime::currentSecsSinceEpoch() + clockOffset.load(); };
        return options;
    }

    std::string base() const { return service.baseUrl().toStdString(); }
    QUrl url(const QString& pathAndQuery) const { return QUrl(service.baseUrl() + pathAndQuery); }

    // Both addresses handed to the client point at the demo, and the client id "tavrin-demo" is
    // the one the authorisation page accepts; an in-memory keychain keeps credentials out of any
    // shared storage.
    std::shared_ptr<Threadwork::RedditApi> makeClient() {
        return Threadwork::RedditApi::create("linux:app.tavrin.Test:1.0 (by /u/demo_reader)",
                                             std::make_shared<Threadwork::InMemoryKeychain>(),
                                             {base(), base(), "tavrin-demo", subsystem});
    }

    // The subscription handle is kept alive while waitUntil pumps the event loop; if no result
    // arrives within the limit, a cancelled error is returned so the caller still gets a failed
    // Result.
    template <typename T>
    Basalt::Result<T, Threadwork::RedditError> await(Threadwork::ApiSingle<T> single,
                                                     std::chrono::milliseconds limit = 30s) {
        std::optional<Basalt::Result<T, Threadwork::RedditError>> outcome;
        auto handle = single.subscribeResult(
            [&](Basalt::Result<T, Threadwork::RedditError> r) { outcome = std::move(r); });
        EXPECT_TRUE(TestSupport::waitUntil([&] { return outcome.has_value(); }, limit))
            << "no outcome";
        if (!outcome)
            return Basalt::fail(
                Threadwork::RedditError::of(Threadwork::RedditError::Kind::cancelled));
        return std::move(*outcome);
    }

    // What a browser does on the authorisation page: follows Allow or Decline, and hands over
    // the address it is sent to.
    QUrl decide(const QUrl& authorisationPage, const char* choice) {
        const HttpAnswer page = fetch(authorisationPage);
        EXPECT_EQ(page.status, 200) << page.body.toStdString();
        // The hrefs are HTML-escaped, so "&amp;" is turned back into "&", e.g. "?a=1&amp;b=2"
        // becomes "?a=1&b=2"; if several links match the choice, the last one wins.
        static const QRegularExpression link(
            QStringLiteral("id=\"(allow|decline)\" href=\"([^\"]+)\""));
        auto matches = link.globalMatch(QString::fromUtf8(page.body));
        QString target;
        while (matches.hasNext()) {
            const auto match = matches.next();
            if (match.captured(1) == QLatin1String(choice))
                target = match.captured(2).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        }
        EXPECT_FALSE(target.isEmpty()) << "no " << choice << " link on the page";
        const HttpAnswer redirect = fetch(QUrl::fromEncoded(target.toUtf8()));
        EXPECT_EQ(redirect.status, 302);
        // The 302's Location header is the callback address; if it is missing, the result is an
        // empty QUrl.
        return QUrl::fromEncoded(redirect.header("location"));
    }

    // Sign-in as the program does it: the page, Allow, the code exchanged, the credential set.
    void signIn(const std::shared_ptr<Threadwork::RedditApi>& client) {
        using Threadwork::OAuthScope;
        // ASSERT failures inside this helper only return from signIn, so the calling test carries
        // on without a credential.
        const QUrl callback = decide(client->authUrl("state-1", redirectUri,
                                                     {OAuthScope::identity, OAuthScope::read,
                                                      OAuthScope::mysubreddits, OAuthScope::vote}),
                                     "allow");
        const QString code = QUrlQuery(callback).queryItemValue(QStringLiteral("code"));
        ASSERT_FALSE(code.isEmpty()) << callback.toString().toStdString();
        auto exchanged = await(client->authExchangeCode(code.toStdString(), redirectUri));
        ASSERT_TRUE(exchanged.ok()) << exchanged.error().localizedDescription();
        client->setCredential(Threadwork::OAuthCredential::fromCodeExchange(exchanged.value()));
    }

    const Tavrin::Demo::DemoPost& showcase(DemoWorld::Showcase which) const {
        return service.world().showcase(which);
    }

    std::atomic<std::int64_t> clockOffset{0};
    Basalt::LogCapture capture;
    DemoService service;
    // Declaration order sets the start-up order: clockOffset, then the service, then listen, and
    // only then makeClient, which reads the bound port through base().
    bool listening = service.listen(0);  // before the client, which takes the address
    std::shared_ptr<Threadwork::RedditApi> api = makeClient();
};

// The same, with a real store and the synchronisation service over the client.
class DemoSyncTest : public DemoTest {
protected:
    // This runs after every member below has been built, so the store and the sync service exist
    // before the credential is set.
    DemoSyncTest() { signIn(api); }

    std::shared_ptr<Tavrin::Graph::Context> view() { return container->viewContext(); }

    // Declared before the store so the directory exists when the database is opened, and is
    // removed only after the store is destroyed.
    QTemporaryDir dir;
    // Collects every message the store hands to its callback, in the order they arrive.
    std::vector<std::string> stops;
    Tavrin::RedditStore store{dir.filePath("RedditStore.sqlite").toStdString(),
                              [this](const std::string& message) { stops.push_back(message); }};
    std::shared_ptr<Tavrin::Graph::Container> container = store.persistentContainer();
    std::shared_ptr<Tavrin::RedditService> sync = std::make_shared<Tavrin::RedditService>(
        container->viewContext(), container->newBackgroundContext().value(), api, subsystem);
};

}  // namespace DemoTesting
