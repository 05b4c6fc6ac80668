// Runs a fuzz target on stored inputs without libFuzzer: every file of the folders (and the
// files) named on the command line, in name order, and the empty input. A folder without
// inputs fails, so a corpus that went missing is noticed.
#include "FuzzCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

int main(int argc, char** argv) {
    QStringList files;
    for (int index = 1; index < argc; ++index) {
        const QFileInfo named(QString::fromLocal8Bit(argv[index]));
        if (named.isDir()) {
            const QFileInfoList found =
                QDir(named.filePath()).entryInfoList(QDir::Files, QDir::Name);
            if (found.isEmpty()) {
                std::fprintf(stderr, "no inputs in %s\n", argv[index]);
                return 1;
            }
            for (const QFileInfo& file : found)
                files.append(file.filePath());
        } else {
            files.append(named.filePath());
        }
    }
    if (files.isEmpty()) {
        std::fprintf(stderr, "usage: %s <corpus folder or input file>...\n", argv[0]);
        return 1;
    }
    LLVMFuzzerTestOneInput(nullptr, 0);
    for (const QString& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
            return 1;
        }
        const QByteArray bytes = file.readAll();
        std::fprintf(stderr, "%s\n", qPrintable(path));
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()),
                               size_t(bytes.size()));
    }
    std::printf("%lld inputs replayed\n", static_cast<long long>(files.size() + 1));
    return 0;
}
