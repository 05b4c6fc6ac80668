/*
 * Makes the update's files under random names with an exclusive, no-follow open. openFresh is used
 * both by createFresh, which hands back an empty owner-only file, and by replaceWith, which
 * writes, fsyncs and closes a fresh file, then renames it over the target through moveOver.
 * isTemporaryName recognises the names these calls produce, so removeLeftovers can clear what an
 * interrupted update left behind.
 */
#include "online/UpdateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace UpdateFiles {

namespace {

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

QString randomSuffix() {
    // 62 characters; `sizeof letters - 1` leaves out the terminating NUL, so bounded(62) picks an
    // index from 0 to 61.
    static constexpr char letters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString suffix;
    for (int i = 0; i < 6; ++i)
        suffix +=
            QLatin1Char(letters[QRandomGenerator::system()->bounded(int(sizeof letters) - 1)]);
    return suffix;
}

// A new file in `folder` under a new name, opened for writing; -1 with `error` when none.
// O_EXCL makes the open fail on any name that exists, a planted link included.
int openFresh(const QString& folder, int mode, QString& path, QString& error) {
    // At most 100 names are tried, and only a name that already exists (EEXIST) leads to another
    // try. Any other error stops at once and is reported through errno.
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = QDir(folder).filePath(QLatin1String(temporaryPrefix) + randomSuffix());
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) return fd;
        if (errno != EEXIST) break;
    }
    error = systemError();
    path.clear();
    return -1;
}

// Short writes continue from where they stopped, and EINTR is retried. A write of zero bytes sets
// errno to ENOSPC, so that systemError() gives a reason.
bool writeAll(int fd, const QByteArray& bytes) {
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t count =
            ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (count < 0 && errno == EINTR) continue;
        if (count == 0) errno = ENOSPC;
        if (count <= 0) return false;
        written += count;
    }
    return true;
}

} // namespace

QString createFresh(const QString& folder, QString& error) {
    QString path;
    const int fd = openFresh(folder, 0600, path, error);
    if (fd < 0) return {};
    ::close(fd);
    return path;
}

bool replaceWith(const QString& path, const QByteArray& bytes, QString& error) {
    QString fresh;
    const int fd = openFresh(QFileInfo(path).absolutePath(), 0666, fresh, error);
    if (fd < 0) return false;
    // fsync before the rename, so the new contents are on disk before the name points at them.
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    if (!ok) error = systemError();
    // A close error is reported only when nothing failed earlier, so the first reason is kept.
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = systemError();
    }
    if (ok) ok = moveOver(fresh, path, error);
    if (!ok) QFile::remove(fresh);
    return ok;
}

bool moveOver(const QString& from, const QString& to, QString& error) {
    // POSIX rename replaces `to` in one step, but only within one file system; across file systems
    // it fails with EXDEV.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    error = systemError();
    return false;
}

bool isTemporaryName(const QString& fileName) {
    // The prefix is escaped because its dots would otherwise match any character. Both the
    // download's name and the fetch's copy, with ".Xy34Zw" added, match.
    static const QRegularExpression form(
        QStringLiteral("^%1[A-Za-z0-9]{6}(\\.[A-Za-z0-9]{6})?$")
            .arg(QRegularExpression::escape(QLatin1String(temporaryPrefix))));
    return form.match(fileName).hasMatch();
}

int removeLeftovers(const QString& folder) {
    int removed = 0;
    const QDir dir(folder);
    // QDir::Hidden is needed because every update name begins with a dot. Only successful removals
    // are counted.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (isTemporaryName(name) && QFile::remove(dir.filePath(name))) ++removed;
    return removed;
}

} // namespace UpdateFiles
