#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <cstring>

// Calls wait until their time limit.
extern const bool keyringCallsHang = true;

namespace {

// A session bus that takes connections and never says a word, as a hung Secret Service would.
// The socket is never accepted from; the kernel queues the callers. Set up before anything
// connects, and removed at exit.
struct SilentSessionBus {
    QByteArray path =
        QDir::temp().filePath(QString("tavrin-silent-bus-%1").arg(getpid())).toLocal8Bit();
    int listener = -1;

    SilentSessionBus() {
        ::unlink(path.constData());
        listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
        if (listener < 0 ||
            ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) ||
            ::listen(listener, 64)) {
            return;
        }
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + path);
    }
    ~SilentSessionBus() {
        if (listener >= 0) ::close(listener);
        ::unlink(path.constData());
    }
};

const SilentSessionBus silentSessionBus;

}  // namespace
