#pragma once

#include <unistd.h>
#include <QEvent>
#include <QGuiApplication>
#include <QMetaObject>
#include <QObject>
#include <QWindow>
#include <cstdio>

// Ends the process once its first window is on screen with its first frame drawn, so that
// timing the whole process times the start to the first window shown (and nothing of the
// shutdown). The window draws while it handles its expose event; the exit is queued after it.
class FirstWindowShown : public QObject {
    Q_OBJECT

public:
    FirstWindowShown() { QGuiApplication::instance()->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose) {
            auto* window = qobject_cast<QWindow*>(watched);
            if (window && window->isExposed()) {
                QMetaObject::invokeMethod(
                    this,
                    [] {
                        std::fflush(nullptr);
                        _exit(0);
                    },
                    Qt::QueuedConnection);
            }
        }
        return false;
    }
};
