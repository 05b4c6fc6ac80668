#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

// One field of a process's /proc/<pid>/status ("VmRSS", "VmHWM", "PPid") as the kernel writes
// it ("31952 kB"); "?" when the process or the field is not there. For the benchmarks.
inline QByteArray processStatusField(const QByteArray& field, const QString& pid = "self") {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return "?";
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field + ':')) return line.mid(field.size() + 1).trimmed();
    return "?";
}

// How many children of `parent` run the program `name` (as /proc/<pid>/stat names it).
inline int runningChildren(const QString& name, qint64 parent) {
    int count = 0;
    const QString parentPid = QString::number(parent);
    const QString command = u'(' + name + u')';
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        // pid (comm) state ppid ...
        const QString line = QString::fromLatin1(stat.readAll());
        const QStringList rest = line.mid(line.lastIndexOf(u')') + 2).split(u' ');
        if (line.contains(command) && rest.value(1) == parentPid) ++count;
    }
    return count;
}
