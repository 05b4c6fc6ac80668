/*
 * Runs ImportedFile::openSealed on a one-thread pool and reports its Read through finished, on
 * this object's thread. Only one job is watched at a time: start refuses while one runs, and drop
 * cancels the job and stops watching it. The destructor drops the job, then waits until the pool
 * is done.
 */
#include "transfer/SealedFileOpener.h"

#include <QPromise>

#include <memory>

SealedFileOpener::SealedFileOpener(QObject* parent)
    : QObject(parent) {
    // After drop, a new start may arrive while the dropped job still runs. One thread makes the
    // new job wait, so two keys are never derived at once.
    worker.setMaxThreadCount(1);
}

SealedFileOpener::~SealedFileOpener() {
    drop();
    worker.waitForDone();
}

bool SealedFileOpener::start(const SealedSettings::Envelope& envelope, const QString& password) {
    if (running()) return false;
    // Shared with the task: the pool takes copyable work only.
    auto promise = std::make_shared<QPromise<ImportedFile::Read>>();
    watcher = new QFutureWatcher<ImportedFile::Read>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, &SealedFileOpener::deliver);
    watcher->setFuture(promise->future());
    worker.start([promise, envelope, password] {
        promise->start();
        // A job canceled before this point skips the key derivation and adds no result.
        if (!promise->isCanceled())
            promise->addResult(ImportedFile::openSealed(envelope, password));
        promise->finish();
    });
    return true;
}

void SealedFileOpener::drop() {
    if (!watcher) return;
    watcher->cancel();
    release();
}

void SealedFileOpener::release() {
    // Disconnecting means a dropped watcher's finished signal never reaches deliver.
    watcher->disconnect(this);
    // Deleted from the event loop: this may run inside its own signal.
    watcher->deleteLater();
    watcher.clear();
}

void SealedFileOpener::deliver() {
    // The future is copied first, because release clears watcher.
    const QFuture<ImportedFile::Read> future = watcher->future();
    release();
    // A canceled job has no result, so nothing is emitted.
    if (future.resultCount() > 0) Q_EMIT finished(future.result());
}
