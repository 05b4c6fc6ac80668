#pragma once

#include <QStringList>

// The developer trace: fixed English lines collected during the run and appended to dev.txt
// at exit when debugging mode ("bug") is on.
//
// The first lines of every run are traced before the settings, and with them the debugging
// switch, are known: they head the trace of every run and are always kept. After them a line
// is kept only while debugging mode is on, so switching it on late collects from then on.
class TraceLog {
public:
    // "Corvex 4.47 initializing..." and "all settings loaded succesfully".
    static constexpr int headerLineCount = 2;

    void add(const QString& line);
    void setDebugging(bool on) { debugging = on; }
    bool isDebugging() const { return debugging; }

    // Every line traced in this run, kept or not.
    const QStringList& lines() const { return traced; }
    // The trace buffer: the header lines and the lines traced while debugging was on.
    const QStringList& collected() const { return buffer; }

    // Appends the trace buffer to the file (created when missing, readable and writable by
    // its owner only), each line ended by a line break. False when the file cannot be opened
    // or written.
    bool appendTo(const QString& path) const;

private:
    QStringList traced;
    QStringList buffer;
    bool debugging = false;
};
