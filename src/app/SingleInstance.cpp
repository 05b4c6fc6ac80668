#include "app/SingleInstance.h"

#include "common/ProgramFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

const QByteArray activationRequest = "activate\n";
const QByteArray shownAnswer = "shown\n";
const QByteArray notShownAnswer = "hidden\n";
const QString fallbackName = QStringLiteral("corvex-instance");

// How often a start that finds the claim held asks the holder, which may be between taking
// the lock and opening its socket, or ending.
constexpr int claimAttempts = 10;
constexpr int claimPauseMs = 100;

QString systemError(int number) {
    return qt_error_string(number);
}

} // namespace

SingleInstance::SingleInstance(QObject* parent)
    : QObject(parent) {}

SingleInstance::~SingleInstance() {
    stopListening();
    releaseFolderLock();
}

QString SingleInstance::runtimeFolder() {
    const QByteArray folder = qgetenv("XDG_RUNTIME_DIR");
    struct stat info {};
    if (folder.isEmpty() || ::stat(folder.constData(), &info) != 0) return {};
    // A folder others may enter or that another user owns is no private place.
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0)
        return {};
    return QDir::cleanPath(QString::fromLocal8Bit(folder));
}

QString SingleInstance::fallbackFolder() {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return cache.isEmpty() ? QString() : QDir(cache).filePath(fallbackName);
}

QString SingleInstance::instanceFolder() {
    const QString runtime = runtimeFolder();
    return runtime.isEmpty() ? fallbackFolder() : runtime;
}

QString SingleInstance::serverName(const QString& caption) {
    // One program per user and program folder: a copy with its own files is its own program.
    const QByteArray identity = (caption + u'\n' + ProgramFolder::path()).toUtf8();
    const QString key = QString::fromLatin1(
        QCryptographicHash::hash(identity, QCryptographicHash::Sha1).toHex().left(16));
    const QString folder = instanceFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/corvex-") + key;
}

QString SingleInstance::lockName(const QString& caption) {
    const QString name = serverName(caption);
    return name.isEmpty() ? QString() : name + QStringLiteral(".lock");
}

QString SingleInstance::folderLockName() {
    return ProgramFolder::file(QStringLiteral("corvex.lock"));
}

bool SingleInstance::preparePrivateFolder(const QString& folder, QString* error) {
    const auto failed = [&](const QString& why) {
        if (error) *error = QStringLiteral("%1: %2").arg(folder, why);
        return false;
    };
    if (folder.isEmpty()) {
        if (error) *error = QStringLiteral("this user has no home or cache folder");
        return false;
    }
    QDir().mkpath(QFileInfo(folder).absolutePath());
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return failed(systemError(errno));
    // Opened without following a link, so that what is checked is what is closed.
    const int descriptor =
        ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0)
        return failed(errno == ELOOP || errno == ENOTDIR ? QStringLiteral("not a folder")
                                                         : systemError(errno));
    struct stat info {};
    bool ok = ::fstat(descriptor, &info) == 0;
    QString why = ok ? QString() : systemError(errno);
    if (ok && info.st_uid != ::geteuid()) {
        ok = false;
        why = QStringLiteral("the folder belongs to another user");
    }
    // Open to others: whatever they left inside is dealt with when it is used.
    if (ok && (info.st_mode & 077) != 0 && ::fchmod(descriptor, 0700) != 0) {
        ok = false;
        why = systemError(errno);
    }
    ::close(descriptor);
    return ok || failed(why);
}

bool SingleInstance::peerIsSameUser(int socketDescriptor) {
    struct ucred peer {};
    socklen_t size = sizeof peer;
    if (::getsockopt(socketDescriptor, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return false;
    return peer.uid == ::geteuid();
}

SingleInstance::Answer SingleInstance::activateRunning(const QString& caption, int timeoutMs) {
    const QString name = serverName(caption);
    if (name.isEmpty()) return Answer::NoneRunning;
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs)) return Answer::NoneRunning;
    // A name held by another user's program is not this user's Corvex.
    if (!peerIsSameUser(static_cast<int>(socket.socketDescriptor()))) return Answer::NoneRunning;
    socket.write(activationRequest);
    socket.waitForBytesWritten(timeoutMs);
    // The running program answers once it has handled the request.
    while (!socket.canReadLine() && socket.waitForReadyRead(timeoutMs))
        ;
    if (!socket.canReadLine()) return Answer::NoAnswer;
    return socket.readLine() == shownAnswer ? Answer::Shown : Answer::NotShown;
}

SingleInstance::Answer SingleInstance::claim(const QString& caption) {
    bool folderHeld = false;
    for (int attempt = 0; attempt < claimAttempts; ++attempt) {
        const Taken folder = takeFolderLock();
        const QString folderError = folder == Taken::Failed ? error : QString();
        folderHeld = folder == Taken::HeldElsewhere;
        if (!folderHeld) {
            switch (take(caption)) {
            case Taken::Yes:
                return Answer::NoneRunning;
            case Taken::Failed:
                // The folder's lock is the claim; the socket only brings the window forward.
                if (folder == Taken::Yes) return Answer::NoneRunning;
                error = folderError + QStringLiteral("; ") + error;
                return Answer::Refused;
            case Taken::HeldElsewhere:
                // A program that does not lock the folder (an earlier version) holds the name.
                releaseFolderLock();
                break;
            }
        }
        if (const Answer running = activateRunning(caption); running != Answer::NoneRunning)
            return running;
        QThread::msleep(claimPauseMs);
    }
    // Held all along by a program that does not answer yet, or that answers nowhere here.
    return folderHeld ? Answer::Unreachable : Answer::NoAnswer;
}

bool SingleInstance::listen(const QString& caption) {
    return take(caption) == Taken::Yes;
}

SingleInstance::Taken SingleInstance::take(const QString& caption) {
    const QString name = serverName(caption);
    if (server && name == listeningName) return Taken::Yes;
    if (!preparePrivateFolder(instanceFolder(), &error)) return Taken::Failed;
    // The new claim is taken before the old one goes, so that there is no moment without one.
    Lock taken;
    if (const Taken result = takeLock(lockName(caption), taken); result != Taken::Yes)
        return result;
    auto* next = new QLocalServer(this);
    next->setSocketOptions(QLocalServer::UserAccessOption);
    // Whatever is found under the name is no program of this user's: it would hold the lock.
    QLocalServer::removeServer(name);
    if (!next->listen(name)) {
        error = next->errorString();
        delete next;
        release(taken);
        return Taken::Failed;
    }
    stopListening();
    server = next;
    listeningName = name;
    lock = std::exchange(taken, {});
    connect(server, &QLocalServer::newConnection, this, &SingleInstance::serve);
    return Taken::Yes;
}

SingleInstance::Taken SingleInstance::takeLock(const QString& path, Lock& taken) {
    const QByteArray file = QFile::encodeName(path);
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int descriptor =
            ::open(file.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (descriptor < 0) {
            // A link, or a file this user may not open, planted while the folder was open to
            // others: the folder is the user's, so it goes.
            if ((errno == ELOOP || errno == EACCES || errno == EPERM) &&
                ::unlink(file.constData()) == 0)
                continue;
            error = QStringLiteral("%1: %2").arg(path, systemError(errno));
            return Taken::Failed;
        }
        struct stat opened {};
        if (::fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode) ||
            opened.st_uid != ::geteuid()) {
            // Not a lock file of this user's: whoever holds it holds nothing.
            ::close(descriptor);
            ::unlink(file.constData());
            continue;
        }
        if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
            const int reason = errno;
            ::close(descriptor);
            if (reason == EWOULDBLOCK) return Taken::HeldElsewhere;
            error = QStringLiteral("%1: %2").arg(path, systemError(reason));
            return Taken::Failed;
        }
        // A program that let its claim go removed the file after this one opened it: the lock
        // is on a file no one else will find.
        struct stat named {};
        if (::stat(file.constData(), &named) != 0 || named.st_dev != opened.st_dev ||
            named.st_ino != opened.st_ino) {
            ::close(descriptor);
            continue;
        }
        taken = {descriptor, file};
        return Taken::Yes;
    }
    error = QStringLiteral("%1: the lock file keeps changing").arg(path);
    return Taken::Failed;
}

// The file stays: removing it would let a start that opened it before lock a file no one
// else finds. Read access is enough for flock(), so a lock file made by another user of a
// shared program folder still counts.
SingleInstance::Taken SingleInstance::takeFolderLock() {
    if (folderLock >= 0) return Taken::Yes;
    const QString path = folderLockName();
    const QByteArray file = QFile::encodeName(path);
    int descriptor = ::open(file.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (descriptor < 0 && errno != ELOOP)
        descriptor = ::open(file.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) {
        error = QStringLiteral("%1: %2").arg(path, systemError(errno));
        return Taken::Failed;
    }
    struct stat opened {};
    if (::fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(descriptor);
        error = QStringLiteral("%1: not a file").arg(path);
        return Taken::Failed;
    }
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        const int reason = errno;
        ::close(descriptor);
        if (reason == EWOULDBLOCK) return Taken::HeldElsewhere;
        error = QStringLiteral("%1: %2").arg(path, systemError(reason));
        return Taken::Failed;
    }
    folderLock = descriptor;
    return Taken::Yes;
}

void SingleInstance::releaseFolderLock() {
    if (folderLock < 0) return;
    ::close(folderLock);
    folderLock = -1;
}

void SingleInstance::release(Lock& held) {
    if (held.descriptor < 0) return;
    // Removed while still held: a start that opened it meanwhile sees that it is gone.
    ::unlink(held.path.constData());
    ::close(held.descriptor);
    held = {};
}

void SingleInstance::serve() {
    while (QLocalSocket* socket = server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QObject::destroyed, this, [this, socket] { waiting.removeAll(socket); });
        if (!peerIsSameUser(static_cast<int>(socket->socketDescriptor()))) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) return;
            if (socket->readLine() != activationRequest) {
                socket->disconnectFromServer();
                return;
            }
            waiting.append(socket);
            Q_EMIT activationRequested();
        });
    }
}

void SingleInstance::answerActivations(bool shown) {
    const QList<QLocalSocket*> answered = std::exchange(waiting, {});
    for (QLocalSocket* socket : answered) {
        socket->write(shown ? shownAnswer : notShownAnswer);
        socket->flush();
        socket->disconnectFromServer();
    }
}

void SingleInstance::stopListening() {
    for (QLocalSocket* socket : std::exchange(waiting, {}))
        socket->abort();
    // Closing the server removes its socket file.
    delete server;
    server = nullptr;
    listeningName.clear();
    release(lock);
}
