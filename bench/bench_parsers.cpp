// How each reader of outside input scales: every reader on an input of about 100 KB and one
// of about 1 MB, built from realistic lines repeated, and the files a user can grow that far
// (corvex.ini, the phone-book CSV, log.txt) also on 10 MB. Reports the median time of several
// runs at each size, the ratio of 1 MB to 100 KB (10 means linear; much more means a reader
// that slows down on big inputs) and the speed on the largest input.
// Usage: bench_parsers [runs] [reader name, to run that reader alone]

#include "common/DataPacket.h"
#include "common/StripTags.h"
#include "common/TextCodec.h"
#include "contacts/PhoneBook.h"
#include "delivery/DeliveryLog.h"
#include "delivery/LogViewer.h"
#include "delivery/MessageForm.h"
#include "rates/ExchangeTable.h"
#include "scheduler/ScheduledTask.h"
#include "settings/IniDocument.h"
#include "settings/PasswordCodec.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <vector>

namespace {

// Lines `line(n)` joined until the text holds `size` bytes.
QByteArray repeated(qsizetype size, const std::function<QByteArray(int)>& line,
                    const QByteArray& head = {}, const QByteArray& tail = {}) {
    QByteArray text = head;
    for (int n = 0; text.size() + tail.size() < size; ++n)
        text += line(n);
    return text + tail;
}

QByteArray settingsFile(qsizetype size) {
    return repeated(size, [](int n) {
        return (n % 50 == 0 ? QByteArray("[Section") + QByteArray::number(n / 50) + "]\r\n"
                            : QByteArray()) +
               "key" + QByteArray::number(n) + "=value number " + QByteArray::number(n) + "\r\n";
    });
}

QByteArray encodedPassword(qsizetype size) {
    const QString encoded = *PasswordCodec::encodeWithKey(QStringLiteral("parola"), 4817, 3);
    const qsizetype dash = encoded.indexOf(u'-');
    const QByteArray numbers = encoded.left(dash).toLatin1();
    const QByteArray lengths = encoded.mid(dash + 1).toLatin1();
    const qsizetype copies = std::max<qsizetype>(1, size / (numbers.size() + lengths.size()));
    return numbers.repeated(copies) + '-' + lengths.repeated(copies);
}

QByteArray phoneBookCsv(qsizetype size) {
    return repeated(
        size,
        [](int n) {
            return "Contact " + QByteArray::number(n) + ";07220" + QByteArray::number(n % 100000) +
                   "\r\n";
        },
        "Nickname;Mobile Phone\r\n");
}

QByteArray deliveryLog(qsizetype size) {
    return repeated(size, [](int n) {
        const QDateTime when = QDateTime(QDate(2026, 1, 1), QTime(9, 0)).addSecs(qint64(n) * 600);
        return DeliveryLog::entryLines(when, QStringLiteral("user"), QStringLiteral("0722123456"),
                                       QStringLiteral("Mesajul %1!").arg(n))
                   .join(QStringLiteral("\r\n"))
                   .toUtf8() +
               "\r\n";
    });
}

QByteArray taskEntries(qsizetype size) {
    return repeated(size, [](int n) {
        ScheduledTask task{QDateTime(QDate(2026, 1, 1), QTime(8, 0)).addSecs(qint64(n) * 60),
                           QStringLiteral("0722%1").arg(n % 1000000, 6, 10, QLatin1Char('0')),
                           n % 2 ? Operator::Zapp : Operator::MyX, QStringLiteral("cont"),
                           QStringLiteral("Mesaj programat %1 | cu bara").arg(n)};
        return task.entry().toUtf8() + "\n";
    });
}

QByteArray dataPacket(qsizetype size) {
    QList<ExchangeRow> rows;
    QByteArray xml;
    for (int n = 0; xml.size() < size; n += 50) {
        for (int k = 0; k < 50; ++k)
            rows.append({QStringLiteral("Moneda %1").arg(n + k), QStringLiteral("C%1").arg(k),
                         QString::number(35153 + n + k), QStringLiteral("3,5153"),
                         QStringLiteral("0")});
        xml = ExchangeTable::toPacket(rows).toXml();
    }
    return xml;
}

QByteArray ratePage(qsizetype size) {
    return repeated(
        size,
        [](int n) {
            return "<tr><td class=\"c\">Randul " + QByteArray::number(n) +
                   "</td><td>1</td><td>3,5153</td></tr>\r\n";
        },
        "<html><body><table>\r\n",
        "<tr><td>EuroEUR</td></tr>\r\n\r\n\r\n\r\n\r\n<td>4,9771</td>\r\n</table></body></"
        "html>\r\n");
}

QByteArray taggedPage(qsizetype size) {
    return repeated(size, [](int n) {
        return "<div class=\"day\"><span>Ziua " + QByteArray::number(n) +
               "</span> <b>12</b>&deg;C<br/>\r\n";
    });
}

struct Reader {
    const char* name;
    std::function<QByteArray(qsizetype)> input;
    std::function<void(const QByteArray&)> read;
    bool growsLarge = false; // a file the user can grow to 10 MB
};

const std::vector<Reader>& readers() {
    static const std::vector<Reader> table = {
        {"corvex.ini", settingsFile,
         [](const QByteArray& bytes) {
             const IniDocument settings = IniDocument::fromBytes(bytes);
             for (const QString& section : settings.sections())
                 for (const QString& key : settings.keys(section))
                     settings.readString(section, key);
         },
         true},
        {"encoded password", encodedPassword,
         [](const QByteArray& bytes) {
             const QString text = QString::fromLatin1(bytes);
             PasswordCodec::isEncodedShape(text, 3);
             PasswordCodec::decodeWithKey(text, 4817, 3);
         }},
        {"phone-book CSV", phoneBookCsv,
         [](const QByteArray& bytes) { PhoneBook::entriesFromCsv(bytes); }, true},
        {"log.txt", deliveryLog,
         [](const QByteArray& bytes) {
             const QStringList lines = TextCodec::fileLines(bytes);
             LogViewer::countCharged(lines, QDateTime(QDate(2000, 1, 1), QTime(0, 0)),
                                     QDateTime(QDate(2100, 1, 1), QTime(0, 0)));
         },
         true},
        {"task entries", taskEntries,
         [](const QByteArray& bytes) {
             for (const QString& line : TextCodec::fileLines(bytes))
                 ScheduledTask::readBack(line);
         }},
        {"data packet", dataPacket,
         [](const QByteArray& bytes) {
             DataPacket packet;
             DataPacket::fromXml(bytes, packet);
         }},
        {"rates page", ratePage,
         [](const QByteArray& bytes) { ExchangeTable::CursDone(TextCodec::fileLines(bytes)); }},
        {"StripTags", taggedPage,
         [](const QByteArray& bytes) { StripTags(TextCodec::decodeFile(bytes)); }},
    };
    return table;
}

double medianMs(const Reader& reader, const QByteArray& input, int runs) {
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        reader.read(input);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    // Memory the allocator frees stays in the process between runs. Otherwise glibc hands
    // the large inputs' memory back after each run and every run pays the kernel's page faults
    // for it anew, while the small inputs stay within the kept heap: the ratio would then
    // measure the allocator's threshold, not the reader.
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 512 * 1024 * 1024);
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    std::printf("%-18s %12s %12s %8s %12s %10s\n", "reader", "100 KB (ms)", "1 MB (ms)", "ratio",
                "10 MB (ms)", "MB/s");
    const QByteArray only = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    for (const Reader& reader : readers()) {
        if (!only.isEmpty() && only != reader.name) continue;
        const QByteArray small = reader.input(100 * 1024);
        const QByteArray big = reader.input(1024 * 1024);
        const double smallMs = medianMs(reader, small, runs);
        const double bigMs = medianMs(reader, big, runs);
        double largestMs = bigMs;
        double largestMb = 1;
        std::printf("%-18s %12.2f %12.2f %8.1f", reader.name, smallMs, bigMs,
                    smallMs > 0 ? bigMs / smallMs : 0.0);
        if (reader.growsLarge) {
            largestMs = medianMs(reader, reader.input(10 * 1024 * 1024), std::min(runs, 3));
            largestMb = 10;
            std::printf(" %12.2f", largestMs);
        } else {
            std::printf(" %12s", "-");
        }
        std::printf(" %10.1f\n", largestMs > 0 ? largestMb * 1000.0 / largestMs : 0.0);
    }
    return 0;
}
