#include "common/TraceLog.h"

#include <QFile>

void TraceLog::add(const QString& line) {
    if (traced.size() < headerLineCount || debugging) buffer.append(line);
    traced.append(line);
}

bool TraceLog::appendTo(const QString& path) const {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
    QByteArray text;
    for (const QString& line : buffer)
        text += line.toUtf8() + '\n';
    return file.write(text) == text.size() && file.flush();
}
