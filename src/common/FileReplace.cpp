#include "common/FileReplace.h"

#include "common/SaveCopies.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Longest part of the file name carried into the copy's name, so that the copy's name stays
// within the file system's limit of 255 bytes.
constexpr qsizetype maxNameInCopy = 100;

QString systemError(int number) {
    return qt_error_string(number);
}

// The file a save replaces: the path itself, or where its symbolic links lead.
QString finalPath(const QString& path) {
    QFileInfo info(path);
    int depth = 128;
    while (--depth > 0 && info.isSymLink())
        info.setFile(info.symLinkTarget());
    return depth > 0 ? info.filePath() : path;
}

QString randomSuffix() {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString suffix;
    for (int i = 0; i < 6; ++i)
        suffix +=
            QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
    return suffix;
}

// The temporary copy: created new (never an existing file, never through a link), removed
// again unless it was put in place.
class Copy {
public:
    ~Copy() {
        if (descriptor >= 0) ::close(descriptor);
        if (!path.isEmpty()) ::unlink(path.constData());
    }

    bool create(const QFileInfo& target, mode_t mode, QString& error) {
        const QString name = target.fileName().left(maxNameInCopy);
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray candidate = QFile::encodeName(
                target.dir().filePath(SaveCopies::copyName(name, randomSuffix())));
            descriptor = ::open(candidate.constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            if (descriptor >= 0) {
                path = candidate;
                return true;
            }
            if (errno != EEXIST) break;
        }
        error = systemError(errno);
        return false;
    }

    bool write(const QByteArray& bytes, QString& error) {
        const char* next = bytes.constData();
        qsizetype left = bytes.size();
        while (left > 0) {
            const ssize_t written = ::write(descriptor, next, size_t(left));
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) {
                error = written < 0 ? systemError(errno) : QStringLiteral("the disk is full");
                return false;
            }
            next += written;
            left -= written;
        }
        return true;
    }

    bool finish(mode_t* keepMode, QString& error) {
        if (keepMode && ::fchmod(descriptor, *keepMode) != 0) {
            error = systemError(errno);
            return false;
        }
        // On disk before it takes the file's place: a crash after the rename must not find
        // an empty file there.
        if (::fsync(descriptor) != 0 && errno != EINVAL && errno != EROFS) {
            error = systemError(errno);
            return false;
        }
        const int closed = ::close(descriptor);
        descriptor = -1;
        if (closed != 0) {
            error = systemError(errno);
            return false;
        }
        return true;
    }

    bool putInPlace(const QString& target, QString& error) {
        if (::rename(path.constData(), QFile::encodeName(target).constData()) != 0) {
            error = systemError(errno);
            return false;
        }
        path.clear();
        return true;
    }

private:
    int descriptor = -1;
    QByteArray path;
};

} // namespace

bool FileReplace::write(const QString& path, const QByteArray& bytes, Access access,
                        QString* error) {
    const QString target = finalPath(path);
    const QFileInfo existing(target);
    QString reason;
    const auto failed = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    if (existing.isDir()) return failed(QStringLiteral("%1 is a folder").arg(target));
    if (existing.exists() && !existing.isWritable())
        return failed(QStringLiteral("%1 is not writable").arg(target));

    // A copy of an existing file or of a file with secrets is for its owner only until it has
    // the permissions it keeps; a new file gets what the umask gives.
    const bool ownerOnly = access == Access::OwnerOnly;
    mode_t keep = 0600;
    mode_t* keepMode = ownerOnly ? &keep : nullptr;
    struct stat info {};
    if (!ownerOnly && existing.exists() &&
        ::stat(QFile::encodeName(target).constData(), &info) == 0) {
        keep = info.st_mode & 07777;
        keepMode = &keep;
    }
    Copy copy;
    if (!copy.create(existing, ownerOnly || existing.exists() ? 0600 : 0666, reason) ||
        !copy.write(bytes, reason) || !copy.finish(keepMode, reason) ||
        !copy.putInPlace(target, reason))
        return failed(reason);
    return true;
}
