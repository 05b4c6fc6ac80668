#pragma once

#include <QByteArray>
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
