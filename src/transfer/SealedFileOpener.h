#pragma once

#include "transfer/ImportedFile.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

// Opens sealed settings files on a worker thread of its own: deriving the key costs about a
// second and 256 MB at the cost the program writes, which the window's thread must not wait
// for. One file at a time, so that openings never add up in memory.
class SealedFileOpener : public QObject {
    Q_OBJECT
public:
    explicit SealedFileOpener(QObject* parent = nullptr);
    // Waits for an opening that is still running: it touches nothing of this object.
    ~SealedFileOpener() override;

    // Starts opening; false, and nothing started, while an opening runs.
    bool start(const SealedSettings::Envelope& envelope, const QString& password);
    bool running() const { return !watcher.isNull(); }
    // Forgets the running opening: its result is not delivered (one not begun never begins).
    void drop();

Q_SIGNALS:
    // On this object's thread, once per opening that was not dropped.
    void finished(const ImportedFile::Read& read);

private:
    void release();
    void deliver();

    QThreadPool worker;
    QPointer<QFutureWatcher<ImportedFile::Read>> watcher;
};
