/*
 * Runs real copies of the probe program against one socket path in a temporary folder and checks
 * what each one prints. The first process to start prints that it is primary, later ones print
 * that they forwarded and then exit, and the primary echoes each message it receives. The fixture
 * keeps every process it launched so the destructor can kill and reap them. It also keeps each
 * process's standard output in a map, because reading the pipe drains it. Tests start the primary
 * and wait for its line before starting later processes, so those find a listener.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>

#include "support/EventLoop.h"

namespace {

using namespace std::chrono_literals;

// Real processes of the probe program, all at one socket path.
class SingleInstance : public ::testing::Test {
protected:
    // Kills and reaps each launched process, so a primary that never got "quit" does not outlive
    // the test while still holding the socket path.
    ~SingleInstance() override {
        for (auto& process : processes) {
            process->kill();
            process->waitForFinished(5000);
        }
    }

    QProcess& launch(const QStringList& message = {}) {
        // Held by unique_ptr so the reference returned here stays valid when later launches grow
        // the vector.
        auto& process = *processes.emplace_back(std::make_unique<QProcess>());
        process.setProgram(SINGLE_INSTANCE_PROBE);
        // The socket path is the first argument; an empty message list makes the probe send its
        // open-window message instead.
        process.setArguments(QStringList{socketPath} + message);
        process.start();
        EXPECT_TRUE(process.waitForStarted(10000));
        return process;
    }
    // The primary, once it listens.
    QProcess& launchPrimary() {
        QProcess& primary = launch();
        EXPECT_TRUE(
            TestSupport::waitUntil([&] { return output(primary).contains("primary\n"); }, 20s));
        return primary;
    }
    // A later process: finished, with what it said.
    QString forward(const QStringList& message) {
        QProcess& later = launch(message);
        EXPECT_TRUE(later.waitForFinished(30000));
        EXPECT_EQ(later.exitStatus(), QProcess::NormalExit);
        return output(later);
    }
    // readAllStandardOutput returns only bytes not read before, so each call appends to what
    // earlier polls collected, and a check for a whole line still works when the line arrived
    // across several polls.
    QString output(QProcess& process) {
        outputs[&process] += QString::fromUtf8(process.readAllStandardOutput());
        return outputs[&process];
    }

    QTemporaryDir dir;
    // Built from dir, which is declared first and so constructed before this member.
    QString socketPath = dir.filePath("tavrin.instance");
    std::vector<std::unique_ptr<QProcess>> processes;
    std::map<QProcess*, QString> outputs;
};

TEST_F(SingleInstance, ALaterStartHandsItsCallbackToTheRunningOne) {
    QProcess& primary = launchPrimary();
    // Contains a space and two query parameters, which shows the text arrives whole as one
    // argument and one message.
    const QString callback = "tavrin://auth/callback?state=s 1&code=c1";
    EXPECT_EQ(forward({callback}), "forwarded\n");
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] { return output(primary).contains("received " + callback + "\n"); }, 20s));
    // Started without an address: it asks for a window.
    EXPECT_EQ(forward({}), "forwarded\n");
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] { return output(primary).contains("received open-window\n"); }, 20s));
    // Serving two forwards must not end the primary.
    EXPECT_EQ(primary.state(), QProcess::Running);
}

TEST_F(SingleInstance, TheSocketOfACrashedInstanceIsRecovered) {
    QProcess& crashed = launchPrimary();
    // A kill gives the probe no chance to clean up, so its socket file and lock file remain for
    // the successor to find.
    crashed.kill();
    ASSERT_TRUE(crashed.waitForFinished(10000));
    // Its socket file and lock are still there.
    ASSERT_TRUE(QFile::exists(socketPath));
    ASSERT_TRUE(QFile::exists(socketPath + ".lock"));

    // Must come up as primary despite the leftover files, rather than failing or forwarding to the
    // dead socket.
    QProcess& successor = launchPrimary();
    EXPECT_EQ(forward({"tavrin://auth/callback?state=a&code=b"}), "forwarded\n");
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] {
            return output(successor).contains("received tavrin://auth/callback?state=a&code=b");
        },
        20s));
}

TEST_F(SingleInstance, ARunningInstanceKeepsItsSocket) {
    QProcess& primary = launchPrimary();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(forward({"m" + QString::number(i)}), "forwarded\n");
    // The probe's handler exits with code 0 on "quit", which lets the test check the exit code and
    // the full output once the primary has finished.
    forward({"quit"});
    ASSERT_TRUE(primary.waitForFinished(10000));
    EXPECT_EQ(primary.exitCode(), 0);
    // Messages from forwards made one after another arrive in the same order.
    EXPECT_TRUE(output(primary).contains("received m0\nreceived m1\nreceived m2\n"));
}

TEST_F(SingleInstance, AnInstanceThatNeverConfirmsIsNotTakenOver) {
    // Something listens at the path and swallows the message.
    QLocalServer silent;
    // Listens before any probe starts, so the probe finds this server at the path instead of
    // becoming primary.
    ASSERT_TRUE(silent.listen(socketPath));
    std::vector<QLocalSocket*> accepted;
    QObject::connect(&silent, &QLocalServer::newConnection,
                     [&] { accepted.push_back(silent.nextPendingConnection()); });
    QProcess& later = launch({"tavrin://auth/callback?state=a&code=b"});
    // The probe must give up by itself; exit code 1 with a "failed: " line means it neither
    // forwarded nor became primary.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return later.state() == QProcess::NotRunning; }, 30s));
    EXPECT_EQ(later.exitCode(), 1);
    EXPECT_TRUE(output(later).startsWith("failed: "));
    // The probe did connect, yet the server still listens, so the silent listener was not
    // replaced.
    EXPECT_FALSE(accepted.empty());
    EXPECT_TRUE(silent.isListening());
}

}  // namespace
