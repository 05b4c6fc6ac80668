#include "common/TraceLog.h"

#include <QFile>

void TraceLog::add(const QString& line) {
    if (traced.size() < headerLineCount || debugging) buffer.append(line);
    traced.append(line);
}

bool TraceLog::appendTo(const QString& path) const {
    // Owner only, as the other files of the program folder; an older, wider file is
    // narrowed (best effort: it may belong to someone else).
    constexpr auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append, ownerOnly)) return false;
    file.setPermissions(ownerOnly);
    QByteArray text;
    for (const QString& line : buffer)
        text += line.toUtf8() + '\n';
    return file.write(text) == text.size() && file.flush();
}
