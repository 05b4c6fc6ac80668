// Settings file memory: what loading a corvex.ini of many one-key sections costs, and what a
// scheduled task's update of the file costs when nothing else changed it.
// Reports, for each section count, the file's size, the memory the loaded document holds
// (the heap in use, from mallinfo2, before and after the load) and the time of an update that
// follows another (the file as the first left it: an edit and a save, no parse).
// Usage: bench_settingsmemory [section count...]   (default: 10000 100000 300000)

#include "settings/IniDocument.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <malloc.h>
#include <memory>

namespace {

qint64 heapInUse() {
    malloc_trim(0);
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

QByteArray manySections(int count) {
    QByteArray text = "[Options]\nbug=0\n[Schedule]\nentries=-1\n";
    text.reserve(count * 16 + text.size());
    for (int i = 0; i < count; ++i)
        text += "[s" + QByteArray::number(i) + "]\nk=1\n";
    return text;
}

void measure(const QString& folder, int count) {
    const QString path = folder + QStringLiteral("/corvex.ini");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
        file.write(manySections(count));
    }
    const qint64 fileSize = QFile(path).size();
    const qint64 before = heapInUse();
    auto doc = std::make_unique<IniDocument>(IniDocument::load(path));
    const qint64 held = heapInUse() - before;
    doc.reset();

    QElapsedTimer timer;
    IniDocument::update(path, [](IniDocument& d) { d.writeInt("Schedule", "entries", -1); });
    timer.start();
    IniDocument::update(path, [](IniDocument& d) { d.writeInt("Schedule", "entries", -1); });
    const qint64 updateMs = timer.elapsed();
    std::printf("%8d sections  file %6.2f MB  document %7.1f MB  (%5.0f bytes/section)  "
                "update %5lld ms\n",
                count, double(fileSize) / 1e6, double(held) / 1e6, double(held) / count,
                static_cast<long long>(updateMs));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    QList<int> counts;
    for (int i = 1; i < argc; ++i)
        counts << QByteArray(argv[i]).toInt();
    if (counts.isEmpty()) counts = {10000, 100000, 300000};
    for (int count : counts)
        measure(dir.path(), count);
    return 0;
}
