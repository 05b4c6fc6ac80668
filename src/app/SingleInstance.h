#pragma once

#include <QObject>

class QLocalServer;

// One Corvex per user and program folder: the running program listens under a name made from
// its caption (the single-instance key), the user and the folder of its files; a second
// start asks it to come forward and ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    static QString serverName(const QString& caption);
    // Asks a running program with this caption to come forward; true when one answered.
    static bool activateRunning(const QString& caption, int timeoutMs = 3000);
    // Starts answering under `caption`; a caption that is no longer the key (a waiting
    // update renames the window) means a second start finds no one.
    bool listen(const QString& caption);
    void stopListening();

Q_SIGNALS:
    void activationRequested();

private:
    QLocalServer* server = nullptr;
};
