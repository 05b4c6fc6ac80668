#pragma once

#include <QStringList>

// The developer trace: fixed English lines collected during the run and appended to dev.txt
// at exit when debugging mode is on.
class TraceLog {
public:
    void add(const QString& line) { collected.append(line); }
    const QStringList& lines() const { return collected; }

private:
    QStringList collected;
};
