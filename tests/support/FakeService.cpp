/*
 * Implements an HTTP server on localhost that records each request and answers it. An answer comes
 * from a test's per-path script or from built-in fixture routes. handle chooses how to deliver it:
 * at once, parked until releaseParked, or dripped a byte at a time on a timer. Parked and dripping
 * answers live in shared_ptr vectors on the service, so their responders outlive the handler call.
 * Socket disconnects mark parked answers and stop drips.
 */
#include "support/FakeService.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpSocket>
#include <QTimer>
#include <fstream>
#include <sstream>

#include "support/Fixtures.h"

namespace TestSupport {

namespace {

// Methods other than these five are recorded as "OTHER".
QByteArray methodName(QHttpServerRequest::Method method) {
    switch (method) {
        case QHttpServerRequest::Method::Get:
            return "GET";
        case QHttpServerRequest::Method::Post:
            return "POST";
        case QHttpServerRequest::Method::Put:
            return "PUT";
        case QHttpServerRequest::Method::Delete:
            return "DELETE";
        case QHttpServerRequest::Method::Head:
            return "HEAD";
        default:
            return "OTHER";
    }
}

// These headers describe how the recorded response was framed. send and drip write their own
// framing for the body they actually send, so copying these would contradict it.
bool isFramingHeader(const QByteArray& name) {
    for (const char* framing :
         {"content-length", "transfer-encoding", "connection", "content-encoding", "keep-alive"}) {
        if (name.compare(framing, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

}  // namespace

// Matches case-insensitively and returns the first match. An empty result means either that the
// header is absent or that its value is empty.
QByteArray RecordedRequest::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    }
    return {};
}

Reply Reply::fixture(const std::string& bodyFile) {
    Reply reply;
    reply.body = QByteArray::fromStdString(TestSupport::fixture(bodyFile));
    // The header file is named from the text before the first dot: "comments-06.json" reads
    // "comments-06.headers.txt".
    const std::string stem = bodyFile.substr(0, bodyFile.find('.'));
    std::istringstream lines(TestSupport::fixture(stem + ".headers.txt"));
    std::string line;
    // The first line is the status; std::stoi throws if it is not a number. If the file is empty,
    // the status stays 200.
    if (std::getline(lines, line)) reply.status = std::stoi(line);
    while (std::getline(lines, line)) {
        auto colon = line.find(": ");
        if (colon == std::string::npos) continue;
        QByteArray name = QByteArray::fromStdString(line.substr(0, colon));
        if (isFramingHeader(name)) continue;
        reply.headers.emplace_back(name, QByteArray::fromStdString(line.substr(colon + 2)));
    }
    return reply;
}

struct FakeService::Parked {
    QHttpServerResponder responder;
    Reply reply;
    bool disconnected = false;
};

// A body sent a byte at a time; stops when the connection goes or the service ends.
struct FakeService::Drip {
    Drip(QHttpServerResponder&& r, QByteArray b) : responder(std::move(r)), body(std::move(b)) {}

    QHttpServerResponder responder;
    QByteArray body;
    qsizetype sent = 0;
    QTimer timer;
};

FakeService::FakeService() {
    // No routes are registered, so every request reaches the missing handler and goes through
    // handle.
    server_.setMissingHandler(
        [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
            handle(request, std::move(responder));
        });
    // Port 0 lets the system pick a free port.
    port_ = server_.listen(QHostAddress::LocalHost, 0);
}

FakeService::~FakeService() = default;

std::string FakeService::baseUrl() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

void FakeService::on(const QString& path, std::vector<Reply> replies) {
    // Replaces any earlier script for the path. An empty vector leaves an empty queue, and
    // answerFor then falls back to the built-in answers.
    scripted_[path] = std::deque<Reply>(replies.begin(), replies.end());
}

std::vector<RecordedRequest> FakeService::requests(const QString& path) const {
    std::vector<RecordedRequest> out;
    for (const auto& r : requests_) {
        if (r.path == path) out.push_back(r);
    }
    return out;
}

int FakeService::parkedCount() const {
    return int(parked_.size());
}

int FakeService::disconnectedParkedCount() const {
    int count = 0;
    for (const auto& p : parked_) count += p->disconnected ? 1 : 0;
    return count;
}

void FakeService::releaseParked() {
    // Swaps the list out first, so parked_ is empty while the answers are sent. Answers whose
    // connection dropped are skipped, and all of them are freed when the local vector goes.
    auto parked = std::move(parked_);
    parked_.clear();
    for (auto& p : parked) {
        p->reply.mode = Reply::Mode::complete;
        if (!p->disconnected) send(p->responder, p->reply);
    }
}

void FakeService::handle(const QHttpServerRequest& request, QHttpServerResponder&& responder) {
    // The request is recorded before its answer is chosen, so parked and unanswered requests
    // appear in requests() too.
    RecordedRequest recorded{
        methodName(request.method()), request.url().path(), request.query(), {}, request.body()};
    for (const auto& [name, value] : request.headers()) recorded.headers.emplace_back(name, value);
    requests_.push_back(recorded);
    Reply reply = answerFor(recorded);
    if (reply.mode == Reply::Mode::parked) {
        auto parked = std::make_shared<Parked>(Parked{std::move(responder), reply, false});
        if (QTcpSocket* socket = parked->responder.socket()) {
            QObject::connect(socket, &QTcpSocket::disconnected, socket,
                             [weak = std::weak_ptr<Parked>(parked)] {
                                 if (auto p = weak.lock()) p->disconnected = true;
                             });
        }
        parked_.push_back(parked);
        return;
    }
    if (reply.mode == Reply::Mode::dripping) {
        drip(std::move(responder), reply);
        return;
    }
    send(responder, reply);
}

void FakeService::drip(QHttpServerResponder&& responder, const Reply& reply) {
    // Status and headers go out through the responder with the full Content-Length. The body bytes
    // are then written straight to the socket, one per timer tick. The raw pointers stay valid
    // because drips_ keeps each Drip for the service's lifetime. For example, a 5-byte body at 100
    // ms finishes after about 500 ms, and the next tick stops the timer.
    auto drip = std::make_shared<Drip>(std::move(responder), reply.body);
    drip->responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(reply.status));
    for (const auto& [name, value] : reply.headers) drip->responder.writeHeader(name, value);
    drip->responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
    drip->responder.writeBody(QByteArray());
    QTcpSocket* socket = drip->responder.socket();
    // Without a socket the Drip is not stored and is freed on return.
    if (!socket) return;
    QObject::connect(socket, &QTcpSocket::disconnected, &drip->timer,
                     [raw = drip.get()] { raw->timer.stop(); });
    QObject::connect(&drip->timer, &QTimer::timeout, socket, [raw = drip.get(), socket] {
        if (raw->sent >= raw->body.size()) {
            raw->timer.stop();
            return;
        }
        socket->write(raw->body.constData() + raw->sent, 1);
        ++raw->sent;
    });
    drip->timer.start(reply.dripInterval);
    drips_.push_back(std::move(drip));
}

Reply FakeService::answerFor(const RecordedRequest& request) {
    auto scripted = scripted_.find(request.path);
    // Scripted answers come first. The last one is never popped, so on(path, {A, B}) answers A,
    // then B for every later request.
    if (scripted != scripted_.end() && !scripted->second.empty()) {
        Reply reply = scripted->second.front();
        if (scripted->second.size() > 1) scripted->second.pop_front();
        return reply;
    }
    const QString& path = request.path;
    if (path == "/api/v1/access_token") {
        // Token refresh and code exchange share a path and are told apart by the form body.
        const bool refresh = request.body.contains("grant_type=refresh_token");
        return Reply::fixture(refresh ? "token-refresh-01.json" : "token-exchange-01.json");
    }
    if (path == "/subreddits/mine/subscriber") return Reply::fixture("subscriber-01.json");
    if (path.startsWith("/comments/")) return Reply::fixture("comments-06.json");
    if (path == "/api/morechildren") return Reply::fixture("morechildren-01.json");
    if (path == "/api/vote") return Reply::fixture("vote-01.json");
    if (path == "/api/search_reddit_names") return Reply::fixture("search-names-02.json");
    // Any path under /r/ or with a single slash, such as "/best", gets the listing fixture.
    if (path.startsWith("/r/") || path.count('/') == 1)
        return Reply::fixture("listing-best-02.json");
    return Reply::json(404, R"({"message": "Not Found", "error": 404})");
}

void FakeService::send(QHttpServerResponder& responder, const Reply& reply) {
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(reply.status));
    for (const auto& [name, value] : reply.headers) responder.writeHeader(name, value);
    if (reply.mode == Reply::Mode::truncated) {
        // Announces more than twice the body's length, then closes after the body. For example, a
        // 100-byte body is announced as 210 bytes, so the client sees the connection end early.
        responder.writeHeader("Content-Length", QByteArray::number(reply.body.size() * 2 + 10));
        responder.writeBody(reply.body);
        if (QTcpSocket* socket = responder.socket()) socket->disconnectFromHost();
        return;
    }
    if (reply.mode == Reply::Mode::chunked) {
        responder.writeHeader("Transfer-Encoding", "chunked");
        responder.writeBody(QByteArray());
        QTcpSocket* socket = responder.socket();
        if (!socket) return;
        // Each chunk is its hex size line, the data and CRLF, and a zero-size chunk ends the body.
        // A 100000-byte body is sent as chunks of size 10000 and 86a0 hex. An empty body sends
        // only the terminator.
        constexpr qsizetype chunk = 64 * 1024;
        for (qsizetype at = 0; at < reply.body.size(); at += chunk) {
            const QByteArray part = reply.body.mid(at, chunk);
            socket->write(QByteArray::number(part.size(), 16) + "\r\n" + part + "\r\n");
        }
        socket->write("0\r\n\r\n");
        return;
    }
    responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
    responder.writeBody(reply.body);
}

}  // namespace TestSupport
