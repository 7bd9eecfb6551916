#pragma once

#include <QByteArray>
#include <QHttpServer>
#include <QObject>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

#include "demo/DemoAuthority.h"
#include "demo/DemoJson.h"
#include "demo/DemoVideoClip.h"
#include "demo/DemoVotes.h"
#include "demo/DemoWorld.h"

namespace Tavrin::Demo {

struct DemoServiceOptions {
    DemoWorld::Options world;
    QString clientId = QStringLiteral("tavrin-demo");
    // Short, so that a session sees the program refresh its token.
    std::int64_t accessTokenLifetime = 600;
    // Where the video clip is made and kept; empty: no hosted video.
    QString videoDirectory;
    DemoAuthority::Clock clock;  // seconds since 1970; the system clock when empty
};

// One answer of the service.
struct DemoAnswer {
    int status = 200;
    QByteArray contentType;
    QByteArray body;
    std::vector<std::pair<QByteArray, QByteArray>> headers;
};

// The demo world over HTTP on loopback, in the calling thread's event loop: the API's
// endpoints (bearer token required), the authorisation page and the token endpoint, the
// pictures and the video clip. Every answer carries the rate-limit headers.
class DemoService : public QObject {
    Q_OBJECT
public:
    explicit DemoService(DemoServiceOptions options, QObject* parent = nullptr);
    ~DemoService() override;

    // Listens on 127.0.0.1 (port 0: any free one), and on ::1 at the same port where it can,
    // because the pictures' host name may resolve there first. False when the port is taken.
    bool listen(quint16 port);
    quint16 port() const { return port_; }
    QString baseUrl() const;       // "http://127.0.0.1:<port>"
    QString imageBaseUrl() const;  // "http://localhost:<port>"

    const DemoWorld& world() const { return world_; }
    const DemoJson& json() const { return *json_; }
    DemoVideoClip* video() const { return video_.get(); }

private:
    struct RateWindow {
        std::int64_t start = 0;
        int used = 0;
    };

    void handle(const QHttpServerRequest& request, QHttpServerResponder&& responder);
    DemoAnswer answer(const QHttpServerRequest& request);
    DemoAnswer api(const QHttpServerRequest& request, const QString& path);
    DemoAnswer feed(const QStringList& pieces, const QUrlQuery& query);
    DemoAnswer comments(const QString& id);
    DemoAnswer moreChildren(const QUrlQuery& parameters);
    DemoAnswer vote(const QUrlQuery& form);
    DemoAnswer subscriptions(const QUrlQuery& query);
    DemoAnswer searchNames(const QUrlQuery& query);
    DemoAnswer me();
    DemoAnswer authorizePage(const QUrlQuery& query);
    DemoAnswer authorizeDecision(const QUrlQuery& query);
    DemoAnswer token(const QHttpServerRequest& request);
    DemoAnswer picture(const QHttpServerRequest& request, const QString& path);
    DemoAnswer videoFile(const QString& name);
    DemoAnswer webPost(const QString& id);
    void addRateLimit(DemoAnswer& answer);
    std::int64_t now() const;

    DemoServiceOptions options_;
    DemoWorld world_;
    DemoVotes votes_;
    DemoAuthority authority_;
    std::unique_ptr<DemoJson> json_;
    std::unique_ptr<DemoVideoClip> video_;
    QHttpServer server_;
    quint16 port_ = 0;
    RateWindow rate_;
};

}  // namespace Tavrin::Demo
