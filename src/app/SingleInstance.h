#pragma once

#include <QList>
#include <QObject>

class QLocalServer;
class QLocalSocket;

// One Corvex per user and program folder: the running program listens under a name made from
// its caption (the single-instance key), the user and the folder of its files; a second
// start asks it to come forward and ends. The name lives in the user's runtime folder; only
// a peer of the same user counts, on either side.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // What a running program answered an activation request. It answers once its window
    // exists; one still starting (a question on screen) gives no answer in time.
    enum class Answer { NoneRunning, Shown, NotShown, NoAnswer };

    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // The user's runtime folder when it is private to the user, else empty (the name then
    // lives in the system's temporary folder, the socket itself open to the user only).
    static QString runtimeFolder();
    static QString serverName(const QString& caption);
    // Asks a running program with this caption to come forward and waits for its answer.
    static Answer activateRunning(const QString& caption, int timeoutMs = 3000);
    // Takes the name for this program, or asks the program that holds it to come forward
    // (NoneRunning: this program now holds the name, or no one can).
    Answer claim(const QString& caption);
    // Starts answering under `caption`; a caption that is no longer the key (a waiting
    // update renames the window) means a second start finds no one. A name another program
    // of this user answers under is never taken from it.
    bool listen(const QString& caption);
    void stopListening();
    bool isListening() const { return server != nullptr; }

    // Answers the requests that came since the last answer: whether the window now shows.
    void answerActivations(bool shown);

    // Whether the other end of a connected local socket runs as this process's user.
    static bool peerIsSameUser(int socketDescriptor);
    // Whether a program of this user answers under the name.
    static bool sameUserListening(const QString& name);

Q_SIGNALS:
    // A second start asked this one to come forward; answerActivations() replies.
    void activationRequested();

private:
    QLocalServer* server = nullptr;
    QList<QLocalSocket*> waiting;
};
