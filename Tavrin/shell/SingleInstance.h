#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

namespace Tavrin {

// One running program per user. The first process listens on a local socket; a later one hands
// it its message (the callback address it was started with, or a request for a window), waits
// for the acknowledgement and leaves.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Role {
        primary,    // this process goes on; messages arrive through onMessage
        forwarded,  // the running process has the message: this one ends
        failed,     // neither (see error())
    };

    // What a process started without an address asks of the running one.
    static constexpr const char* openWindowMessage = "open-window";

    struct Limits {
        std::chrono::milliseconds connect{1000};
        std::chrono::milliseconds acknowledgement{5000};
        // How long to wait for a process that holds the lock but does not listen yet.
        std::chrono::milliseconds startingInstance{5000};
    };

    // `serverPath`: the socket's file; its lock file lies beside it.
    explicit SingleInstance(QString serverPath) : SingleInstance(std::move(serverPath), Limits()) {}
    SingleInstance(QString serverPath, Limits limits);
    ~SingleInstance() override;

    // "<runtime folder of the user>/<bundle id>.instance".
    static QString defaultServerPath();

    Role start(const QString& message);
    const QString& error() const { return error_; }
    // Each message a later process forwarded, on the GUI thread.
    std::function<void(const QString& message)> onMessage;

private:
    enum class Delivery { delivered, noInstance, failed };
    Delivery forward(const QString& message);
    bool listen();
    void accept();

    QString serverPath_;
    Limits limits_;
    QLockFile lock_;
    QLocalServer server_;
    QString error_;
};

}  // namespace Tavrin
