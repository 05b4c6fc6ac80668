#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>

class QLocalServer;
class QLocalSocket;

// One Corvex per user and program folder. The running program holds a lock made from its
// caption (the single-instance key), the user and the folder of its files, and answers a
// second start on a local socket beside it; a second start finds the lock taken, asks the
// running program to come forward and ends.
//
// Lock and socket live in a folder only the user can enter: the user's runtime folder when it
// is private, else "corvex-instance" in the user's cache folder, made (or made again) for the
// owner only. Nothing is kept under a name another user could take first; on the socket only a
// peer of the same user counts, on either side.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // What a claim found. Shown, NotShown, NoAnswer: a running program holds the claim (and
    // answered an activation request, or did not in time: one still starting, a question on
    // screen, answers once its window exists). Refused: no private folder could be had, so
    // the claim cannot be made safely (errorString() says why).
    enum class Answer { NoneRunning, Shown, NotShown, NoAnswer, Refused };

    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // The user's runtime folder when it is private to the user, else empty.
    static QString runtimeFolder();
    // The private folder used where there is no runtime folder.
    static QString fallbackFolder();
    // Where lock and socket live: the runtime folder, else the fallback folder.
    static QString instanceFolder();
    static QString serverName(const QString& caption);
    static QString lockName(const QString& caption);
    // Makes the instance folder when it is missing and closes it to everyone but its owner.
    // False, with the reason, when it is not a folder of this user's (another user's, a link).
    static bool preparePrivateFolder(const QString& folder, QString* error = nullptr);

    // Asks a running program with this caption to come forward and waits for its answer.
    static Answer activateRunning(const QString& caption, int timeoutMs = 3000);
    // Takes the claim for this program (NoneRunning), or asks the program that holds it to
    // come forward.
    Answer claim(const QString& caption);
    // Takes the claim under `caption` and answers there; a caption that is no longer the key
    // (a waiting update renames the window) lets the old claim go, so that a second start
    // finds no one. False when another program holds the claim or it cannot be made.
    bool listen(const QString& caption);
    // Lets the claim go: the socket and the lock file are removed.
    void stopListening();
    bool isListening() const { return server != nullptr; }
    QString errorString() const { return error; }

    // Answers the requests that came since the last answer: whether the window now shows.
    void answerActivations(bool shown);

    // Whether the other end of a connected local socket runs as this process's user.
    static bool peerIsSameUser(int socketDescriptor);

Q_SIGNALS:
    // A second start asked this one to come forward; answerActivations() replies.
    void activationRequested();

private:
    // The lock file, held with flock() while the claim lasts.
    struct Lock {
        int descriptor = -1;
        QByteArray path;
    };
    enum class Taken { Yes, HeldElsewhere, Failed };

    Taken take(const QString& caption);
    Taken takeLock(const QString& path, Lock& lock);
    static void release(Lock& lock);
    void serve();

    QLocalServer* server = nullptr;
    QString listeningName;
    Lock lock;
    QList<QLocalSocket*> waiting;
    QString error;
};
