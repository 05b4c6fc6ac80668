#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>

class QLocalServer;
class QLocalSocket;

// One Corvex per program folder. The running program holds a lock on "corvex.lock" in the
// program folder, beside the files it guards, so that two starts on one folder never both run,
// whatever their environment (one with a runtime folder and one without, another cache
// folder). It also answers a second start on a local socket, named after its caption (the
// single-instance key), the user and the program folder; a second start finds the folder
// locked, asks the running program on that socket to come forward and ends.
//
// Socket and its own lock live in a folder only the user can enter: the user's runtime folder
// when it is private, else "corvex-instance" in the user's cache folder, made (or made again)
// for the owner only. Nothing is kept there under a name another user could take first; on the
// socket only a peer of the same user counts, on either side. Without such a folder the program
// still runs when it holds the folder lock, only a second start cannot bring it forward; a
// program folder that cannot be locked (read-only) leaves the socket's lock as the only claim.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // What a claim found. Shown, NotShown, NoAnswer: a running program holds the claim (and
    // answered an activation request, or did not in time: one still starting, a question on
    // screen, answers once its window exists). Unreachable: a program holds the program
    // folder, but no socket of its answers here (started without a private folder, or with
    // its caption changed by a waiting update). Refused: neither the program folder nor a
    // private folder could be locked, so the claim cannot be made safely (errorString() says
    // why).
    enum class Answer { NoneRunning, Shown, NotShown, NoAnswer, Unreachable, Refused };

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
    // The lock in the program folder.
    static QString folderLockName();
    // Makes the instance folder when it is missing and closes it to everyone but its owner.
    // False, with the reason, when it is not a folder of this user's (another user's, a link).
    static bool preparePrivateFolder(const QString& folder, QString* error = nullptr);

    // Asks a running program with this caption to come forward and waits for its answer.
    static Answer activateRunning(const QString& caption, int timeoutMs = 3000);
    // Takes the claim for this program (NoneRunning), or asks the program that holds it to
    // come forward. A claim without a socket (no private folder) is still NoneRunning, and
    // errorString() says why no socket could be had.
    Answer claim(const QString& caption);
    // Takes the claim under `caption` and answers there; a caption that is no longer the key
    // (a waiting update renames the window) lets the old claim go, so that a second start
    // finds no one. False when another program holds the claim or it cannot be made.
    bool listen(const QString& caption);
    // Closes the socket: its file and its lock file are removed. The program folder's lock
    // goes with this object.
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
    Taken takeFolderLock();
    void releaseFolderLock();
    static void release(Lock& lock);
    void serve();

    QLocalServer* server = nullptr;
    QString listeningName;
    Lock lock;
    int folderLock = -1;
    QList<QLocalSocket*> waiting;
    QString error;
};
