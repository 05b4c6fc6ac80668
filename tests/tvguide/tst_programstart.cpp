/*
 * Exercises ProgramStart::start, which runs a program with its parameter string split into
 * separate arguments and passes any other target to an opener callback. Each test gets a fresh
 * temporary folder and an opener that only records targets and returns true, so nothing is opened
 * on the desktop. The argument tests write a small shell script that records what it received,
 * then wait until its output file appears.
 */
#include "EventWait.h"
#include "tvguide/ProgramStart.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class ProgramStartTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void parametersBecomeArgumentsWithoutAShell_data();
    void parametersBecomeArgumentsWithoutAShell();
    void otherFilesGoToTheDesktop();
    void nothingNamedStartsNothing();

private:
    // A program that writes its arguments, one a line, to a file beside it.
    QString writeArgumentRecorder();
    QStringList recordedArguments();

    std::unique_ptr<QTemporaryDir> folder;
    QStringList opened;
    std::function<bool(const QString&)> opener;
};

void ProgramStartTest::init() {
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    opened.clear();
    // Returning true keeps start's own result as the thing under test, and each target is recorded
    // for comparison.
    opener = [this](const QString& target) {
        opened << target;
        return true;
    };
}

QString ProgramStartTest::writeArgumentRecorder() {
    const QString path = folder->filePath(QStringLiteral("record args.sh"));
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly)) return {};
    const QString out = folder->filePath(QStringLiteral("arguments"));
    // The script writes the arguments to "arguments.part" and then renames it, so "arguments" only
    // appears once it is complete. recordedArguments waits for the file to exist and so never
    // reads half a list. The script name contains a space, so its path has to reach the system as
    // one piece.
    script.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > "
                                "'%1.part'\nmv '%1.part' '%1'\n")
                     .arg(out)
                     .toUtf8());
    script.close();
    // The execute bits let the script be run directly as a program.
    script.setPermissions(script.permissions() | QFile::ExeOwner | QFile::ExeUser);
    return path;
}

QStringList ProgramStartTest::recordedArguments() {
    const QString out = folder->filePath(QStringLiteral("arguments"));
    // Waits up to 20000 ms while processing events. The marker strings make a failed comparison
    // show whether the script never ran or its output could not be read.
    if (!runEventsUntil([&] { return QFile::exists(out); }, 20000)) return {"(not started)"};
    QFile file(out);
    if (!file.open(QIODevice::ReadOnly)) return {"(unreadable)"};
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    // Each argument ends with a newline, so splitting leaves one trailing empty element. For
    // "none" the file is empty, the split gives a single empty string, and removing it leaves an
    // empty list.
    lines.removeLast();
    return lines;
}

// Double quotes group words and are themselves removed. Shell characters stay literal text and are
// split only at spaces.
void ProgramStartTest::parametersBecomeArgumentsWithoutAShell_data() {
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("none") << "" << QStringList{};
    QTest::newRow("words") << "--channel 7 --full" << QStringList{"--channel", "7", "--full"};
    QTest::newRow("quoted words stay together")
        << "--title \"Sport 1 live\" x" << QStringList{"--title", "Sport 1 live", "x"};
    QTest::newRow("shell characters are plain text")
        << "$HOME;touch pwned `id` |cat >x"
        << QStringList{"$HOME;touch", "pwned", "`id`", "|cat", ">x"};
}

void ProgramStartTest::parametersBecomeArgumentsWithoutAShell() {
    QFETCH(QString, parameters);
    QFETCH(QStringList, arguments);
    const QString program = writeArgumentRecorder();
    QVERIFY(ProgramStart::start(program, parameters, opener));
    QCOMPARE(recordedArguments(), arguments);
    QVERIFY(opened.isEmpty());
    // The folder must hold no "pwned" file, which would appear only if the text after the
    // semicolon had been run as a command.
    QVERIFY(!QFile::exists(folder->filePath(QStringLiteral("pwned"))));
}

void ProgramStartTest::otherFilesGoToTheDesktop() {
    const QString document = folder->filePath(QStringLiteral("notes.txt"));
    QFile file(document);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // An existing file that is not a program goes to the opener by its path, and its parameters
    // are not passed along. A web address goes to the opener unchanged.
    QVERIFY(ProgramStart::start(document, QStringLiteral("ignored"), opener));
    QCOMPARE(opened, QStringList{document});
    QVERIFY(ProgramStart::start(QStringLiteral("https://tv.example/live"), {}, opener));
    QCOMPARE(opened.last(), QStringLiteral("https://tv.example/live"));
}

void ProgramStartTest::nothingNamedStartsNothing() {
    // A name that is only spaces makes start return false without reaching the opener.
    QVERIFY(!ProgramStart::start(QStringLiteral("  "), QStringLiteral("x"), opener));
    QVERIFY(opened.isEmpty());
}

QTEST_GUILESS_MAIN(ProgramStartTest)
#include "tst_programstart.moc"
