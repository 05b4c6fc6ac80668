// log.txt: any file reads into lines and is counted by the log viewer; the charged count of
// a period never exceeds that of a period holding it; an entry written and read back keeps
// its lines and its time.
#include "FuzzCheck.h"

#include "common/TextCodec.h"
#include "delivery/DeliveryLog.h"
#include "delivery/LogViewer.h"

namespace {

QString oneLine(QString text) {
    return text.replace(u'\r', u' ').replace(u'\n', u' ');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FuzzSplit input = fuzzSplit(fuzzBytes(data, size));
    const QStringList lines = TextCodec::fileLines(input.text);
    qsizetype dated = 0;
    QDateTime earliest, latest;
    for (const QString& line : lines) {
        const QDateTime when = DeliveryLog::entryTime(line);
        if (!when.isValid()) continue;
        ++dated;
        if (!earliest.isValid() || when < earliest) earliest = when;
        if (!latest.isValid() || when > latest) latest = when;
    }
    const QDateTime always = QDateTime(QDate(1, 1, 1), QTime(0, 0));
    const QDateTime never = QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59));
    const int all = LogViewer::countCharged(lines, always, never);
    fuzzCheck(all <= dated, "more charged entries than dated lines");
    if (earliest.isValid()) {
        const QDateTime middle = earliest.addSecs(earliest.secsTo(latest) / 2);
        const int firstHalf = LogViewer::countCharged(lines, earliest, middle);
        const int secondHalf = LogViewer::countCharged(lines, middle.addSecs(1), latest);
        fuzzCheck(firstHalf <= all && secondHalf <= all && firstHalf + secondHalf <= all,
                  "a part of the period counts more than the whole");
    }

    // A new entry on top of the file, as the log writes it.
    const QStringList fields = QString::fromUtf8(input.extra).split(u'\x1f');
    qint64 seconds = 0;
    for (qsizetype index = 0; index < 4; ++index)
        seconds = seconds << 8 | fuzzNumber(input.extra, index);
    const QDateTime when = QDateTime(QDate(2000, 1, 1), QTime(0, 0)).addSecs(seconds);
    const QStringList entry = DeliveryLog::entryLines(when, oneLine(fields.value(0)),
                                                      oneLine(fields.value(1)), fields.value(2));
    const QStringList written = entry + lines;
    const QString text = written.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    const QStringList reread = TextCodec::fileLines(text.toUtf8());
    fuzzCheck(reread.mid(0, entry.size()) == entry, "a written entry reads back changed");
    fuzzCheck(DeliveryLog::entryTime(reread.first()) == when, "an entry's time reads back changed");
    return 0;
}
