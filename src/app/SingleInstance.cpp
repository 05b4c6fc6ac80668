#include "app/SingleInstance.h"

#include "common/ProgramFolder.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <unistd.h>

namespace {
const QByteArray activationRequest = "activate\n";
const QByteArray activationAnswer = "ok\n";
} // namespace

SingleInstance::SingleInstance(QObject* parent)
    : QObject(parent) {}

SingleInstance::~SingleInstance() {
    stopListening();
}

QString SingleInstance::serverName(const QString& caption) {
    // One program per user and program folder: a copy with its own files is its own program.
    const QByteArray identity = (caption + u'\n' + ProgramFolder::path()).toUtf8();
    const QByteArray key =
        QCryptographicHash::hash(identity, QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral("corvex-%1-%2").arg(QString::fromLatin1(key)).arg(::getuid());
}

bool SingleInstance::activateRunning(const QString& caption, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(serverName(caption));
    if (!socket.waitForConnected(timeoutMs)) return false;
    socket.write(activationRequest);
    socket.waitForBytesWritten(timeoutMs);
    // Wait until the running program has handled the request.
    while (socket.bytesAvailable() < activationAnswer.size() && socket.waitForReadyRead(timeoutMs))
        ;
    return true;
}

bool SingleInstance::listen(const QString& caption) {
    stopListening();
    server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = serverName(caption);
    if (!server->listen(name)) {
        // A name left behind by a program that ended without closing it.
        QLocalServer::removeServer(name);
        if (!server->listen(name)) return false;
    }
    connect(server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine()) return;
                if (socket->readLine() == activationRequest) {
                    Q_EMIT activationRequested();
                    socket->write(activationAnswer);
                }
                socket->disconnectFromServer();
            });
        }
    });
    return true;
}

void SingleInstance::stopListening() {
    delete server;
    server = nullptr;
}
