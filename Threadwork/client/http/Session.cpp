#include "Threadwork/client/http/Session.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <algorithm>
#include <mutex>

#include "Basalt/json/JSONReader.h"

namespace Threadwork::Http {

using Basalt::Never;
using Basalt::Single;

// One request in flight; shared by the subscriber's cancellation and the reply's completion.
struct Session::Transfer {
    // Why the session itself aborted the reply; only read and written on the session's thread.
    enum class Abort { none, deadline, tooLarge };

    std::mutex mutex;
    bool cancelled = false;
    QNetworkReply* reply = nullptr;
    std::optional<std::vector<int>> acceptable;
    Abort aborted = Abort::none;
    // The body as it arrives, in the parts read, so that one past its limit is never held whole
    // and a growing buffer never holds twice what came.
    std::vector<QByteArray> parts;
    qint64 received = 0;
    std::int64_t maxBodyBytes = HttpRequest::defaultMaxBodyBytes;
    Basalt::SingleEmitter<DataResponse<QByteArray>, Never> emitter;

    explicit Transfer(Basalt::SingleEmitter<DataResponse<QByteArray>, Never> e)
        : emitter(std::move(e)) {}

    void finish(std::optional<HttpResponse> response,
                Basalt::Result<QByteArray, HttpError> result) {
        emitter.succeed(DataResponse<QByteArray>{std::move(response), std::move(result)});
    }
};

namespace {

bool isTransportError(QNetworkReply::NetworkError error) {
    // Codes below 200 are the network's and the proxy's; the rest mirror HTTP statuses.
    return error != QNetworkReply::NoError && int(error) < 200;
}

HttpError::Transport transportCauseOf(QNetworkReply::NetworkError error) {
    switch (error) {
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::HostNotFoundError:
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::UnknownNetworkError:
        case QNetworkReply::ProxyConnectionRefusedError:
        case QNetworkReply::ProxyNotFoundError:
            return HttpError::Transport::unreachable;
        case QNetworkReply::TimeoutError:
        case QNetworkReply::ProxyTimeoutError:
            return HttpError::Transport::timedOut;
        case QNetworkReply::RemoteHostClosedError:
        case QNetworkReply::ProxyConnectionClosedError:
            return HttpError::Transport::connectionLost;
        default:
            return HttpError::Transport::other;
    }
}

// The service names some refusals in the body ({"reason": "private"}) or, for a token without
// the scope, in the authentication challenge. A refusal's body is small; a larger one is not read.
std::string serviceReasonOf(QNetworkReply* reply, const std::vector<QByteArray>& partsRead) {
    const QByteArray challenge = reply->rawHeader("www-authenticate");
    if (challenge.contains("insufficient_scope")) return "insufficient_scope";
    constexpr qint64 largestRefusal = 64 * 1024;
    QByteArray body;
    for (const QByteArray& part : partsRead) body += part;
    if (body.size() + reply->bytesAvailable() > largestRefusal) return {};
    body += reply->readAll();
    auto json = Basalt::readJSON(std::string_view(body.constData(), std::size_t(body.size())));
    if (!json.ok() || !json.value().asObject()) return {};
    const Basalt::JSON* reason = json.value().asObject()->find("reason");
    if (!reason || !reason->asString()) return {};
    return QString::fromStdString(*reason->asString()).toLower().toStdString();
}

HttpResponse responseOf(QNetworkReply* reply) {
    HttpResponse response;
    response.statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    for (const auto& [name, value] : reply->rawHeaderPairs())
        response.headers.emplace_back(name, value);
    return response;
}

QNetworkRequest networkRequestOf(const HttpRequest& request) {
    QNetworkRequest networkRequest(request.url);
    for (const auto& [name, value] : request.headers) networkRequest.setRawHeader(name, value);
    networkRequest.setTransferTimeout(int(request.timeout.count()));
    // Redirects keep every header, the bearer token included, and a token request's body: only
    // a redirect within the origin is followed unless the request carries nothing private. Decided
    // here, after the interceptor has added its credential.
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                request.redirectsMayLeaveOrigin()
                                    ? QNetworkRequest::NoLessSafeRedirectPolicy
                                    : QNetworkRequest::SameOriginRedirectPolicy);
    return networkRequest;
}

constexpr qint64 readAheadBytes = 1024 * 1024;

QByteArray joined(std::vector<QByteArray> parts, qint64 size) {
    if (parts.size() == 1) return std::move(parts.front());
    QByteArray whole;
    whole.reserve(size);
    for (auto& part : parts) {
        whole += part;
        part = QByteArray();
    }
    return whole;
}

}  // namespace

// Refuses a body past the transfer's limit as soon as its declared length or the bytes read so
// far show it, reading it into the transfer as it arrives.
void Session::watchBodySize(const std::shared_ptr<Transfer>& transfer, QNetworkReply* reply) {
    // The network thread reads no further ahead than this: a fast server cannot pile up more
    // than the limit in queued data while the body is looked at here.
    reply->setReadBufferSize(readAheadBytes);
    auto refuse = [transfer, reply] {
        transfer->aborted = Transfer::Abort::tooLarge;
        transfer->parts.clear();
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [transfer, reply, refuse] {
        const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
        if (declared.isValid() && declared.toLongLong() > transfer->maxBodyBytes) refuse();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [transfer, reply, refuse] {
        if (transfer->aborted != Transfer::Abort::none) return;
        if (transfer->received + reply->bytesAvailable() > transfer->maxBodyBytes) return refuse();
        QByteArray part = reply->readAll();
        transfer->received += part.size();
        transfer->parts.push_back(std::move(part));
    });
}

std::shared_ptr<Session> Session::create(ManagerSetUp setUp) {
    return std::shared_ptr<Session>(new Session(setUp));
}

Session::Session(const ManagerSetUp& setUp)
    : queue_(std::make_shared<Basalt::SerialQueue>("Threadwork.http")) {
    auto* queue = static_cast<Basalt::SerialQueue*>(queue_.get());
    queue->scheduleAndWait([this, &setUp] {
        manager_ = new QNetworkAccessManager();
        if (setUp) setUp(*manager_);
    });
}

Session::~Session() {
    auto* queue = static_cast<Basalt::SerialQueue*>(queue_.get());
    queue->scheduleAndWait([this] { delete manager_; });
}

Single<DataResponse<QByteArray>, Never> Session::transfer(
    HttpRequest request, std::shared_ptr<RequestInterceptor> interceptor,
    std::optional<std::vector<int>> acceptableStatusCodes) {
    auto self = shared_from_this();
    return Single<DataResponse<QByteArray>, Never>(
        [self, request, interceptor,
         acceptableStatusCodes](Basalt::SingleEmitter<DataResponse<QByteArray>, Never> emitter) {
            auto transfer = std::make_shared<Transfer>(emitter);
            transfer->acceptable = acceptableStatusCodes;
            // Weak: the cancel hook is released on the session's own thread, where the session
            // must not be destroyed.
            emitter.onCancel([weak = std::weak_ptr<Session>(self), transfer] {
                {
                    std::lock_guard lock(transfer->mutex);
                    transfer->cancelled = true;
                }
                auto session = weak.lock();
                if (!session) return;
                session->queue_->schedule([transfer] {
                    QNetworkReply* reply = nullptr;
                    {
                        std::lock_guard lock(transfer->mutex);
                        reply = transfer->reply;
                    }
                    // Unlocked: abort() finishes the reply at once, and that takes the lock.
                    if (reply) reply->abort();
                });
            });
            if (!interceptor) {
                self->send(transfer, request);
                return;
            }
            interceptor->adapt(
                request, [self, transfer](Basalt::Result<HttpRequest, HttpError> adapted) {
                    if (!adapted) {
                        transfer->finish(std::nullopt, Basalt::fail(std::move(adapted).error()));
                        return;
                    }
                    self->send(transfer, std::move(adapted).value());
                });
        });
}

void Session::send(const std::shared_ptr<Transfer>& transfer, HttpRequest request) {
    // Runs before the destructor's own work on the queue, so the manager is still there.
    QNetworkAccessManager* manager = manager_;
    queue_->schedule([manager, transfer, request = std::move(request)] {
        std::unique_lock lock(transfer->mutex);
        if (transfer->cancelled) return;
        // A plain GET goes as one: the manager's cache, when it has one, serves only those.
        QNetworkReply* reply =
            request.method == "GET" && !request.body
                ? manager->get(networkRequestOf(request))
                : manager->sendCustomRequest(networkRequestOf(request), request.method,
                                             request.body.value_or(QByteArray()));
        transfer->reply = reply;
        transfer->maxBodyBytes = request.maxBodyBytes;
        lock.unlock();
        watchBodySize(transfer, reply);
        // The transfer timeout only notices silence; a server that drips bytes meets this.
        QTimer::singleShot(request.deadline, reply, [transfer, reply] {
            if (reply->isFinished()) return;
            transfer->aborted = Transfer::Abort::deadline;
            reply->abort();
        });
        QObject::connect(reply, &QNetworkReply::finished, reply, [transfer, reply] {
            reply->deleteLater();
            bool cancelled;
            {
                std::lock_guard guard(transfer->mutex);
                transfer->reply = nullptr;
                cancelled = transfer->cancelled;
            }
            const auto error = reply->error();
            std::optional<HttpResponse> response;
            if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
                response = responseOf(reply);
            }
            if (cancelled) {
                transfer->finish(response,
                                 Basalt::fail(HttpError::of(HttpError::Kind::explicitlyCancelled)));
                return;
            }
            if (transfer->aborted == Transfer::Abort::tooLarge) {
                transfer->finish(response,
                                 Basalt::fail(HttpError::bodyTooLarge(transfer->maxBodyBytes)));
                return;
            }
            if (transfer->aborted == Transfer::Abort::deadline ||
                error == QNetworkReply::OperationCanceledError) {
                // Not the subscriber's abort: the deadline or the transfer timeout.
                transfer->finish(
                    response, Basalt::fail(HttpError::transport("The request timed out.",
                                                                HttpError::Transport::timedOut)));
                return;
            }
            if (!response || isTransportError(error)) {
                transfer->finish(
                    response, Basalt::fail(HttpError::transport(reply->errorString().toStdString(),
                                                                transportCauseOf(error))));
                return;
            }
            const auto& acceptable = transfer->acceptable;
            if (acceptable && std::find(acceptable->begin(), acceptable->end(),
                                        response->statusCode) == acceptable->end()) {
                transfer->finish(
                    response, Basalt::fail(HttpError::status(
                                  response->statusCode, serviceReasonOf(reply, transfer->parts))));
                return;
            }
            transfer->parts.push_back(reply->readAll());
            transfer->received += transfer->parts.back().size();
            if (transfer->received > transfer->maxBodyBytes) {
                transfer->finish(response,
                                 Basalt::fail(HttpError::bodyTooLarge(transfer->maxBodyBytes)));
                return;
            }
            QByteArray body = joined(std::move(transfer->parts), transfer->received);
            if (body.isEmpty()) {
                transfer->finish(response, Basalt::fail(HttpError::of(HttpError::Kind::emptyBody)));
                return;
            }
            transfer->finish(response, std::move(body));
        });
    });
}

Single<DataResponse<QByteArray>, Never> DataRequest::responseData(
    Basalt::SchedulerPtr queue) const {
    return session_->transfer(request_, interceptor_, acceptable_).receiveOn(std::move(queue));
}

}  // namespace Threadwork::Http
