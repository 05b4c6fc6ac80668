#include "online/UpdateScript.h"

#include "online/UpdateFiles.h"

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
    // The copy is staged in the program's own folder, so that the last step is a rename
    // within one file system, which replaces the program file in one go. Its name is new each
    // time and made by mktemp, which creates it exclusively: a link planted under a known
    // name would have the copy written through it, and then made executable.
    const QString stagedTemplate = program.absolutePath() + QLatin1Char('/') +
                                   QLatin1String(stagedPrefix) + QStringLiteral("XXXXXX");
    const QStringList lines = {
        QStringLiteral("#!/bin/sh"),
        // The script goes first: the shell reads on from the file it has open, and nothing
        // that happens later, a crash or a failed step, leaves it behind to be run again.
        QStringLiteral("rm -f -- \"$0\""),
        QStringLiteral("echo 'Updating Corvex...'"),
        QStringLiteral("echo 'Please wait...'"),
        QStringLiteral("old_process=%1").arg(plan.processId),
        QStringLiteral("program=") + quoted(program.absoluteFilePath()),
        QStringLiteral("new_file=") + quoted(plan.newFile),
        // Process 0 would name the script's own process group: never waited for.
        QStringLiteral("while [ \"$old_process\" -gt 0 ] && kill -0 \"$old_process\" 2>/dev/null; "
                       "do sleep 1; done"),
        QStringLiteral("staged=$(mktemp ") + quoted(stagedTemplate) +
            QStringLiteral(") || exec \"$program\""),
        QStringLiteral("cp \"$new_file\" \"$staged\" || { rm -f \"$staged\"; exec \"$program\"; }"),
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
    return UpdateFiles::replaceWith(path, text(plan).toUtf8(), error);
}

bool start(const QString& path) {
    const QFileInfo script(path);
    return QProcess::startDetached(QStringLiteral("/bin/sh"), {script.absoluteFilePath()},
                                   script.absolutePath());
}

} // namespace UpdateScript
