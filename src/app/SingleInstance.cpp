#include "app/SingleInstance.h"

#include "common/ProgramFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {
const QByteArray activationRequest = "activate\n";
const QByteArray shownAnswer = "shown\n";
const QByteArray notShownAnswer = "hidden\n";
} // namespace

SingleInstance::SingleInstance(QObject* parent)
    : QObject(parent) {}

SingleInstance::~SingleInstance() {
    stopListening();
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

QString SingleInstance::serverName(const QString& caption) {
    // One program per user and program folder: a copy with its own files is its own program.
    const QByteArray identity = (caption + u'\n' + ProgramFolder::path()).toUtf8();
    const QString key = QString::fromLatin1(
        QCryptographicHash::hash(identity, QCryptographicHash::Sha1).toHex().left(16));
    if (const QString folder = runtimeFolder(); !folder.isEmpty())
        return folder + QStringLiteral("/corvex-") + key;
    return QStringLiteral("corvex-%1-%2").arg(key).arg(::geteuid());
}

bool SingleInstance::peerIsSameUser(int socketDescriptor) {
    struct ucred peer {};
    socklen_t size = sizeof peer;
    if (::getsockopt(socketDescriptor, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return false;
    return peer.uid == ::geteuid();
}

SingleInstance::Answer SingleInstance::activateRunning(const QString& caption, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(serverName(caption));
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

bool SingleInstance::sameUserListening(const QString& name) {
    QLocalSocket socket;
    socket.connectToServer(name);
    return socket.waitForConnected(1000) &&
           peerIsSameUser(static_cast<int>(socket.socketDescriptor()));
}

SingleInstance::Answer SingleInstance::claim(const QString& caption) {
    // Two starts at the same moment: the one that loses the name finds the other.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (const Answer running = activateRunning(caption); running != Answer::NoneRunning)
            return running;
        if (listen(caption) || !sameUserListening(serverName(caption))) break;
    }
    return Answer::NoneRunning;
}

bool SingleInstance::listen(const QString& caption) {
    stopListening();
    const QString name = serverName(caption);
    // A socket open to the user only is put in place by a rename, which would take the name
    // from a program that answers there: ask first.
    if (sameUserListening(name)) return false;
    server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(name)) {
        // A name left behind by a program that ended without closing it.
        QLocalServer::removeServer(name);
        if (!server->listen(name)) {
            stopListening();
            return false;
        }
    }
    connect(server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QObject::destroyed, this,
                    [this, socket] { waiting.removeAll(socket); });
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
    });
    return true;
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
    delete server;
    server = nullptr;
}
