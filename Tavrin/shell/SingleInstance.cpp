/*
 * Keeps one process per user. start first tries to connect to a running instance's socket and hand
 * it the message. Only when nobody answers does it take the lock file and listen itself. The lock
 * decides among processes starting at the same moment, so only the lock holder removes a leftover
 * socket file and listens. A message travels as one UTF-8 line answered by "ok\n", and accept
 * passes each received line to onMessage.
 */
#include "Tavrin/shell/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include "TavrinConfig.h"

namespace Tavrin {
namespace {

// A peer that sends more than this many bytes without a newline is cut off.
constexpr qsizetype longestMessage = 64 * 1024;
const QByteArray acknowledgement = QByteArrayLiteral("ok\n");

}  // namespace

SingleInstance::SingleInstance(QString serverPath, Limits limits)
    : serverPath_(std::move(serverPath)),
      limits_(limits),
      lock_(serverPath_ + QStringLiteral(".lock")) {
    // Held for the life of the process; only a dead owner's lock may be taken over.
    lock_.setStaleLockTime(0);
    // UserAccessOption restricts the socket to the user who created it, which matches one instance
    // per user.
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, [this] { accept(); });
}

SingleInstance::~SingleInstance() {
    server_.close();
}

QString SingleInstance::defaultServerPath() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // When the runtime location comes back empty, the socket goes into the temporary folder
    // instead.
    if (folder.isEmpty()) folder = QDir::tempPath();
    return QDir(folder).filePath(QString::fromUtf8(TavrinConfig::bundleId) +
                                 QStringLiteral(".instance"));
}

SingleInstance::Role SingleInstance::start(const QString& message) {
    // One deadline covers the whole loop. Each pass retries the connection every 50 ms until the
    // lock holder listens or this patience runs out.
    const QDeadlineTimer patience(limits_.startingInstance);
    while (true) {
        // Connect first: listening would silently take the name from a live instance.
        switch (forward(message)) {
            case Delivery::delivered:
                return Role::forwarded;
            case Delivery::failed:
                return Role::failed;
            case Delivery::noInstance:
                break;
        }
        // tryLock(0) returns at once. Winning the lock makes this process the listener; losing it
        // means another process is starting or already running.
        if (lock_.tryLock(0)) return listen() ? Role::primary : Role::failed;
        // Waiting will not cure a permission error, so it fails at once instead of looping.
        if (lock_.error() == QLockFile::PermissionError) {
            error_ = QStringLiteral("cannot create the lock file %1").arg(lock_.fileName());
            return Role::failed;
        }
        // Another process holds the lock and is about to listen.
        if (patience.hasExpired()) {
            error_ = QStringLiteral("the running instance does not answer at %1").arg(serverPath_);
            return Role::failed;
        }
        QThread::msleep(50);
    }
}

SingleInstance::Delivery SingleInstance::forward(const QString& message) {
    QLocalSocket socket;
    socket.connectToServer(serverPath_);
    // A connection that does not complete within limits_.connect counts as no instance, which
    // sends start on to the lock.
    if (!socket.waitForConnected(int(limits_.connect.count()))) return Delivery::noInstance;
    // Newlines inside the message become spaces, so the receiver's single readLine gets all of it:
    // "a\nb" arrives as "a b".
    socket.write(message.toUtf8().replace('\n', ' ') + '\n');
    if (!socket.waitForBytesWritten(int(limits_.acknowledgement.count()))) {
        error_ = QStringLiteral("could not hand over the message: %1").arg(socket.errorString());
        return Delivery::failed;
    }
    const QDeadlineTimer deadline(limits_.acknowledgement);
    QByteArray answer;
    // Reads until a newline arrives, waiting only for the time left on one deadline. qMax keeps
    // each wait at 1 ms or more, so a nearly spent deadline never passes 0 or a negative value.
    while (!answer.endsWith('\n')) {
        if (deadline.hasExpired() ||
            !socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) {
            error_ = QStringLiteral("the running instance did not confirm the message");
            return Delivery::failed;
        }
        answer += socket.readAll();
    }
    // Anything other than exactly "ok\n" is a failure, including extra bytes after it.
    if (answer != acknowledgement) {
        error_ = QStringLiteral("the running instance answered unexpectedly");
        return Delivery::failed;
    }
    return Delivery::delivered;
}

bool SingleInstance::listen() {
    // We hold the lock, so a socket file left there belongs to a process that is gone.
    QLocalServer::removeServer(serverPath_);
    if (server_.listen(serverPath_)) return true;
    error_ = QStringLiteral("cannot listen at %1: %2").arg(serverPath_, server_.errorString());
    // Releasing the lock after a failed listen lets another process become the listener.
    lock_.unlock();
    return false;
}

void SingleInstance::accept() {
    // Drains every pending connection. Each socket deletes itself once the peer disconnects.
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            // The answered flag makes later readyRead signals on the same socket do nothing, so
            // one connection yields at most one message.
            if (socket->property("answered").toBool()) return;
            if (!socket->canReadLine()) {
                // A sender that never ends its line is not one of ours.
                if (socket->bytesAvailable() > longestMessage) socket->abort();
                return;
            }
            // chopped(1) drops the trailing newline that canReadLine guaranteed.
            const QString message = QString::fromUtf8(socket->readLine().chopped(1));
            socket->setProperty("answered", true);
            if (onMessage) onMessage(message);
            socket->write(acknowledgement);
            socket->disconnectFromServer();
        });
    }
}

}  // namespace Tavrin
