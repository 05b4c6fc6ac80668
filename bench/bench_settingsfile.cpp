// Settings file speed: a corvex.ini with a 10,000-entry phone book and 1,000 scheduled tasks.
// Reports the median of several runs of
//   - a plain read of the file's bytes (QFile::readAll), the floor;
//   - loading the file and reading every key, as the start-up and the dialogs do;
//   - loading the file, writing every key and saving it, as the exit does.
// Usage: bench_settingsfile [runs]

#include "common/DateFormat.h"
#include "settings/IniDocument.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Entry counts of the generated file; kAccounts also sets the Myx section's entries, keys "1" to
// "20".
constexpr int kPhoneBookEntries = 10000;
constexpr int kTasks = 1000;
constexpr int kAccounts = 20;

// Options keys stored as booleans; writeEverything varies them by round, and readEverything reads
// them with default true.
const QStringList kOptionBools = {
    "checkbox2",  "checkbox6",       "checkbox1",  "checkbox13",   "checkbox14",
    "checkbox15", "checkbox17",      "checkbox19", "checkbox20",   "checkbox21",
    "checkbox22", "checkbox23",      "checkbox7",  "checkbox9",    "bug",
    "checkbox10", "checkbox11",      "checkbox12", "checkbox25",   "checkbox26",
    "checkbox29", "myzorzapp",       "hidetv",     "hidecurs",     "saveexchange",
    "showicon",   "saveuserandpass", "trayclose",  "nextaccount",  "autotextphone",
    "shownews",   "getnews",         "resizeleft", "warnfree",     "warnsplit",
    "signature",  "escmin",          "enhsec",     "autoretrysms", "hidewheather"};
const QStringList kOptionInts = {"radiogroup1", "top", "left", "pagecontrol1", "town", "daysw"};

// The digits are 22000000 + (i*7 % 10000000), padded to eight, e.g. i = 1 gives "Name 1 |
// 0722000007" and i = 10000 gives "Name 10000 | 0722070000".
QString phoneEntry(int i) {
    return QStringLiteral("Name %1 | 07%2")
        .arg(i)
        .arg(22000000 + i * 7 % 10000000, 8, 10, QLatin1Char('0'));
}

// Fields are joined by " | ": locale date and time, number, i % 2, account, message, "confirmare".
// For i = 13 the time is 8 + 1 = 09:13 on 14 January 2005, and the message names 09:13.
QString taskEntry(int i) {
    const QDateTime when(QDate(2005, 1, 1).addDays(i % 365), QTime(8 + i % 12, i % 60, 0));
    return QStringLiteral("%1 | 07%2 | %3 | Cont %4 | Mesaj programat numarul %5: ne vedem la "
                          "ora %6, nu uita biletele | confirmare")
        .arg(DateFormat::dateTimeToText(when, QLocale::system()))
        .arg(23000000 + i, 8, 10, QLatin1Char('0'))
        .arg(i % 2)
        .arg(i % kAccounts)
        .arg(i)
        .arg(when.time().toString("HH:mm"));
}

// The stored lists, built once outside the timed runs.
struct Lists {
    QStringList accounts;
    QStringList phoneBook;
    QStringList tasks;
    QStringList numbers; // "0" .. "10000"
};

Lists makeLists() {
    Lists lists;
    for (int i = 1; i <= kAccounts; ++i)
        lists.accounts << QStringLiteral("cont%1 | 4494524534%2-666").arg(i).arg(i % 10);
    for (int i = 1; i <= kPhoneBookEntries; ++i)
        lists.phoneBook << phoneEntry(i);
    for (int i = 0; i < kTasks; ++i)
        lists.tasks << taskEntry(i);
    // Keys are prebuilt so the timed runs measure the document, not number formatting; index 0
    // serves only the Schedule keys, which start at 0.
    for (int i = 0; i <= kPhoneBookEntries; ++i)
        lists.numbers << QString::number(i);
    return lists;
}

// Every key of the file, written as the exit and the dialogs' save commands write them.
void writeEverything(IniDocument& doc, const Lists& lists, int round) {
    // Values depend on round, so each save run changes them: "bug" (3 characters) is false in
    // round 0 and true in round 1.
    for (const QString& key : kOptionBools)
        doc.writeBool("Options", key, (key.size() + round) % 2 == 0);
    // Size times ten plus round, e.g. "top" in round 2 is 32.
    for (const QString& key : kOptionInts)
        doc.writeInt("Options", key, key.size() * 10 + round);
    doc.writeString("Options", "edit3", "0722123456");
    doc.writeString("Options", "activesyncloc", "COM9");
    doc.writeDateTime("Options", "datetimepicker1", QDateTime(QDate(2004, 12, 26), QTime(0, 52)));
    doc.writeInt("TV", "combobox1", 3);
    for (const char* key : {"proxyusername", "proxypassword", "proxyserver", "proxyport"})
        doc.writeString("Network", key, QString());
    // All four are written, but readEverything reads back only basicauth and ro.
    for (const char* key : {"swiftlane", "standardmode", "basicauth", "ro"})
        doc.writeBool("Network", key, true);
    doc.writeBool("User", "radiobutton1", true);
    doc.writeBool("User", "radiobutton2", false);
    doc.writeString("User", "nameutil", "utilizator");
    doc.writeString("User", "s31", "44945245345-666");
    doc.writeString("User", "nameutilz", "zapp");
    doc.writeString("User", "s32", "44945245345-666");

    const QString myx = QStringLiteral("Myx");
    // "telefoane" and "entries" hold the last index, the count minus one: 19 here, 9999 for the
    // phone book, 999 for the schedule.
    doc.writeInt(myx, "telefoane", kAccounts - 1);
    for (int i = 1; i <= kAccounts; ++i)
        doc.writeString(myx, lists.numbers[i], lists.accounts[i - 1]);
    const QString phoneBook = QStringLiteral("Phonebook");
    doc.writeInt(phoneBook, "telefoane", kPhoneBookEntries - 1);
    for (int i = 1; i <= kPhoneBookEntries; ++i)
        doc.writeString(phoneBook, lists.numbers[i], lists.phoneBook[i - 1]);
    const QString schedule = QStringLiteral("Schedule");
    doc.writeInt(schedule, "entries", kTasks - 1);
    for (int i = 0; i < kTasks; ++i)
        doc.writeString(schedule, lists.numbers[i], lists.tasks[i]);
}

// Every key of the file, read as the start-up and the dialogs read them.
qint64 readEverything(const IniDocument& doc, const Lists& lists) {
    // Summing what is read gives the timed runs a result that main keeps in its sink.
    qint64 checksum = 0;
    for (const QString& key : kOptionBools)
        checksum += doc.readBool("Options", key, true);
    for (const QString& key : kOptionInts)
        checksum += doc.readInt("Options", key, 0);
    checksum += doc.readString("Options", "edit3").size();
    checksum += doc.readString("Options", "activesyncloc").size();
    checksum += doc.readDateTime("Options", "datetimepicker1", QDateTime()).isValid();
    checksum += doc.readInt("TV", "combobox1", 0);
    for (const char* key : {"proxyusername", "proxypassword", "proxyserver", "proxyport"})
        checksum += doc.readString("Network", key).size();
    for (const char* key : {"basicauth", "ro"})
        checksum += doc.readBool("Network", key, false);
    for (const char* key : {"nameutil", "s31", "nameutilz", "s32"})
        checksum += doc.readString("User", key).size();

    for (const QString& section : {QStringLiteral("Myx"), QStringLiteral("Phonebook")}) {
        // Reads last + 1 entries from key "1": telefoane 9999 gives keys 1 to 10000. A missing
        // count reads as -1 and reads nothing; the size bound keeps the index within the 10,001
        // prebuilt keys.
        const int last = doc.readInt(section, "telefoane", -1);
        for (int i = 1; i <= last + 1 && i < lists.numbers.size(); ++i)
            checksum += doc.readString(section, lists.numbers[i]).size();
    }
    const QString schedule = QStringLiteral("Schedule");
    const int lastTask = doc.readInt(schedule, "entries", -1);
    // Schedule keys start at "0", so entries 999 reads keys 0 to 999.
    for (int i = 0; i <= lastTask && i < lists.numbers.size(); ++i)
        checksum += doc.readString(schedule, lists.numbers[i]).size();
    return checksum;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Each run gets its round index, which writeEverything uses to vary the written values.
template <typename Run> double medianMs(int runs, Run run) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        run(i);
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    return median(times);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Default 21 runs; a zero, negative or non-numeric argument (toInt gives 0) becomes 1, so
    // median always has a value.
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 21;

    QTemporaryDir dir;
    const QString path = dir.filePath("corvex.ini");
    const Lists lists = makeLists();
    IniDocument generated;
    writeEverything(generated, lists, 0);
    // The file is written once with round 0 values; every timed run starts from this path.
    if (!generated.save(path)) {
        std::fprintf(stderr, "%s\n", qPrintable(IniDocument::writeErrorText(path)));
        return 1;
    }
    const qint64 size = QFileInfo(path).size();

    qint64 sink = 0;
    const double plainRead = medianMs(runs, [&](int) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        sink += file.readAll().size();
    });
    const double loadAndRead = medianMs(runs, [&](int) {
        const IniDocument doc = IniDocument::load(path);
        sink += readEverything(doc, lists);
    });
    // Saves over the same path, so each run loads what the previous run wrote.
    const double writeAndSave = medianMs(runs, [&](int round) {
        IniDocument doc = IniDocument::load(path);
        writeEverything(doc, lists, round);
        // A successful save adds 1 to the sink.
        sink += doc.save(path);
    });
    // No load before writing, so set against the run above it shows what loading the existing file
    // adds.
    const double freshWriteAndSave = medianMs(runs, [&](int round) {
        IniDocument doc;
        writeEverything(doc, lists, round);
        sink += doc.save(dir.filePath("fresh.ini"));
    });

    std::printf("corvex.ini: %d phone book entries, %d tasks, %lld bytes; median of %d runs\n",
                kPhoneBookEntries, kTasks, static_cast<long long>(size), runs);
    std::printf("  plain read (QFile::readAll)            %8.3f ms\n", plainRead);
    std::printf("  load and read every key                %8.3f ms\n", loadAndRead);
    std::printf("  load, write every key, save            %8.3f ms\n", writeAndSave);
    std::printf("  write every key into a new file, save  %8.3f ms\n", freshWriteAndSave);
    // Returns 1 when nothing was read or saved; using the sink also keeps the timed work's results
    // observed.
    return sink == 0 ? 1 : 0;
}
