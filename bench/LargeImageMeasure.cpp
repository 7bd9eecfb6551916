// The resident memory of the program while a picture host answers with a 300 MB body, once with
// its length declared and once sent in chunks without it: the picture service refuses both at its
// limit, and the peak stays near that limit. The host writes its body as the socket drains, so
// the figure is the client's alone. Prints the figures with the limit beside them; asserts none.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <string>

#include "Tavrin/sync/ImageService.h"

using namespace Tavrin;

namespace {

constexpr qint64 bodyBytes = 300LL * 1024 * 1024;
constexpr qint64 blockBytes = 1024 * 1024;

// A field of /proc/self/status in mebibytes.
double statusMebibytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0) return std::stod(line.substr(prefix.size())) / 1024.0;
    return -1;
}

// Starts the peak over from the present resident size.
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Answers every request with 300 MB of zeros, declared or chunked, a block whenever the socket
// has sent the last one.
class HugeBodyHost : public QTcpServer {
public:
    explicit HugeBodyHost(bool chunked) : chunked_(chunked) {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) serve(socket);
        });
    }

private:
    void serve(QTcpSocket* socket) {
        auto* sent = new qint64(0);
        connect(socket, &QTcpSocket::disconnected, socket, [socket, sent] {
            delete sent;
            socket->deleteLater();
        });
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, sent] {
            if (!socket->readAll().contains("\r\n\r\n") || *sent > 0) return;
            QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n";
            head += chunked_ ? QByteArray("Transfer-Encoding: chunked\r\n")
                             : "Content-Length: " + QByteArray::number(bodyBytes) + "\r\n";
            socket->write(head + "\r\n");
            writeBlock(socket, sent);
        });
        connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket, sent] {
            if (socket->bytesToWrite() == 0) writeBlock(socket, sent);
        });
    }

    void writeBlock(QTcpSocket* socket, qint64* sent) const {
        if (*sent >= bodyBytes) return;
        const QByteArray block(blockBytes, '\0');
        if (chunked_) socket->write(QByteArray::number(blockBytes, 16) + "\r\n");
        socket->write(block);
        if (chunked_) socket->write("\r\n");
        *sent += blockBytes;
        if (chunked_ && *sent >= bodyBytes) socket->write("0\r\n\r\n");
    }

    bool chunked_;
};

void measure(const char* name, bool chunked) {
    HugeBodyHost host(chunked);
    QTemporaryDir cache;
    ImageService images({cache.path(), 50 * 1024 * 1024});
    const QUrl address(QStringLiteral("http://127.0.0.1:%1/huge.png").arg(host.serverPort()));

    const double before = statusMebibytes("VmRSS");
    resetPeak();
    QElapsedTimer clock;
    clock.start();
    bool done = false;
    std::string outcome;
    auto handle = images.loadImage(address).subscribeResult([&](auto result) {
        outcome = result.ok() ? "decoded" : result.error().description();
        done = true;
    });
    while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    std::printf(
        "%-9s body 300 MB: %s after %lld ms; resident %.0f MB before, peak %.0f MB "
        "(+%.0f MB); limit %lld MB\n",
        name, outcome.c_str(), clock.elapsed(), before, statusMebibytes("VmHWM"),
        statusMebibytes("VmHWM") - before,
        static_cast<long long>(imageAllocationLimitBytes / (1024 * 1024)));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    measure("declared", false);
    measure("chunked", true);
    return 0;
}
