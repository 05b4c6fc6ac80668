#include "common/ProcessIdentity.h"

#include <QByteArray>
#include <QFile>
#include <QList>

namespace {

struct ProcessStat {
    char state = '?';
    quint64 startTicks = 0;
};

// "pid (comm) state ppid ...": the command may hold blanks and parentheses, so the fields
// are counted from the last ")".
std::optional<ProcessStat> readStat(qint64 pid) {
    if (pid <= 0) return std::nullopt;
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray line = file.readAll();
    const qsizetype end = line.lastIndexOf(')');
    if (end < 0) return std::nullopt;
    // Field 3 (state) is the first after the command; field 22 (starttime) the twentieth.
    const QList<QByteArray> fields = line.mid(end + 2).split(' ');
    if (fields.size() < 20 || fields[0].isEmpty()) return std::nullopt;
    bool ok = false;
    const quint64 start = fields[19].toULongLong(&ok);
    if (!ok) return std::nullopt;
    return ProcessStat{fields[0][0], start};
}

} // namespace

std::optional<ProcessIdentity> ProcessIdentity::of(qint64 pid) {
    const auto stat = readStat(pid);
    if (!stat) return std::nullopt;
    return ProcessIdentity{pid, stat->startTicks};
}

bool ProcessIdentity::running() const {
    const auto stat = readStat(pid);
    return stat && stat->startTicks == startTicks && stat->state != 'Z' && stat->state != 'X';
}
