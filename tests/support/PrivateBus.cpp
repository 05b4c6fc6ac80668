/*
 * Starts a private dbus-daemon on a socket in a temporary folder and waits up to 10 seconds for it
 * to print its address. The address stays empty if the daemon does not start or says nothing in
 * time, which makes isRunning() false. The destructor stops the daemon before the folder is
 * removed.
 */
#include "PrivateBus.h"

#include <QDeadlineTimer>

PrivateBus::PrivateBus() {
    daemon.setProgram(QStringLiteral("dbus-daemon"));
    daemon.setArguments(
        {QStringLiteral("--session"), QStringLiteral("--nofork"),
         QStringLiteral("--print-address=1"),
         QStringLiteral("--address=unix:path=") + folder.filePath(QStringLiteral("bus"))});
    daemon.setProcessChannelMode(QProcess::SeparateChannels);
    daemon.start();
    if (!daemon.waitForStarted(5000)) return;
    // The daemon prints its address once it listens.
    const QDeadlineTimer deadline(10000);
    QByteArray printed;
    while (!printed.contains('\n') && !deadline.hasExpired() &&
           daemon.state() == QProcess::Running) {
        // The wait is kept at 1 ms or more so it never ends up with a zero timeout.
        daemon.waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())));
        printed += daemon.readAllStandardOutput();
    }
    if (printed.contains('\n'))
        busAddress = QString::fromUtf8(printed.left(printed.indexOf('\n')).trimmed());
}

PrivateBus::~PrivateBus() {
    if (daemon.state() != QProcess::NotRunning) {
        daemon.terminate();
        // A daemon that ignores termination for 5 seconds is killed.
        if (!daemon.waitForFinished(5000)) {
            daemon.kill();
            daemon.waitForFinished(5000);
        }
    }
}

void PrivateBus::useAsSystemAndSession() const {
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", busAddress.toUtf8());
    qputenv("DBUS_SESSION_BUS_ADDRESS", busAddress.toUtf8());
}
