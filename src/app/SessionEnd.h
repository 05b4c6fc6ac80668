#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP (a session's logout, `kill`, Ctrl+C) reach the program as a Qt
// signal on the user-interface thread, so that it can end as its Exit does. The handler only
// writes a byte to a socket pair; after the first signal the default action is back, so a
// second one ends the program at once.
class SessionEnd : public QObject {
    Q_OBJECT
public:
    explicit SessionEnd(QObject* parent = nullptr);
    ~SessionEnd() override;

Q_SIGNALS:
    void ending(int signalNumber);

private:
    void readSignal();

    QSocketNotifier* notifier = nullptr;
};
