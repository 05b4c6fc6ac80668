#include "online/UpdateScript.h"

#include "common/FileReplace.h"

#include <QFileInfo>
#include <QProcess>

namespace UpdateScript {

QString quoted(const QString& value) {
    QString word = value;
    word.replace(u'\'', QLatin1String("'\\''"));
    return u'\'' + word + u'\'';
}

QString text(const Plan& plan) {
    const QFileInfo program(plan.programFile);
    // The temporary name lies in the program's own folder: the last step is then a rename
    // within one file system, which replaces the program file in one go.
    const QString staged = program.absolutePath() + QStringLiteral("/.") + program.fileName() +
                           QStringLiteral(".update");
    const QStringList lines = {
        QStringLiteral("#!/bin/sh"),
        QStringLiteral("echo 'Updating Corvex...'"),
        QStringLiteral("echo 'Please wait...'"),
        QStringLiteral("old_process=%1").arg(plan.processId),
        QStringLiteral("program=") + quoted(program.absoluteFilePath()),
        QStringLiteral("new_file=") + quoted(plan.newFile),
        QStringLiteral("staged=") + quoted(staged),
        // Process 0 would name the script's own process group: never waited for.
        QStringLiteral("while [ \"$old_process\" -gt 0 ] && kill -0 \"$old_process\" 2>/dev/null; "
                       "do sleep 1; done"),
        QStringLiteral("cp -f \"$new_file\" \"$staged\" || exec \"$program\""),
        QStringLiteral("chmod 755 \"$staged\" || { rm -f \"$staged\"; exec \"$program\"; }"),
        QStringLiteral(
            "mv -f \"$staged\" \"$program\" || { rm -f \"$staged\"; exec \"$program\"; }"),
        QStringLiteral("rm -f \"$new_file\""),
        QStringLiteral("echo 'You may now close this window...'"),
        QStringLiteral("exec \"$program\""),
    };
    return lines.join(u'\n') + u'\n';
}

bool write(const QString& path, const Plan& plan, QString& error) {
    return FileReplace::write(path, text(plan).toUtf8(), FileReplace::Access::Default, &error);
}

bool start(const QString& path) {
    const QFileInfo script(path);
    return QProcess::startDetached(QStringLiteral("/bin/sh"), {script.absoluteFilePath()},
                                   script.absolutePath());
}

} // namespace UpdateScript
