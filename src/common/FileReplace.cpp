#include "common/FileReplace.h"

#include <QSaveFile>

bool FileReplace::write(const QString& path, const QByteArray& bytes, Access access,
                        QString* error) {
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    if (ok && access == Access::OwnerOnly)
        ok = file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ok = ok && file.write(bytes) == bytes.size() && file.flush();
    if (!ok) file.cancelWriting();
    if (file.commit() && ok) return true;
    if (error)
        *error = file.error() == QFileDevice::NoError ? QStringLiteral("the disk is full")
                                                      : file.errorString();
    return false;
}
