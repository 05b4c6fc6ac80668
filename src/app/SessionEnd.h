#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP (a session's logout, `kill`, Ctrl+C) reach the program as a Qt
// signal on the user-interface thread, so that it can end as its Exit does. The handler only
// writes a byte to a socket pair. Further ending signals reach it too, to be ignored while the
// exit runs; the program ends by force (the first signal's default action) once the exit has
// had its grace time.
class SessionEnd : public QObject {
    Q_OBJECT
public:
    static constexpr unsigned graceSeconds = 10;

    explicit SessionEnd(QObject* parent = nullptr);
    ~SessionEnd() override;

Q_SIGNALS:
    void ending(int signalNumber);

private:
    void readSignal();

    QSocketNotifier* notifier = nullptr;
};
