// Task entries: any entry line is read back or refused without harm; a task read back gives
// an entry that reads back to the same task; a task made from parts survives its entry.
#include "FuzzCheck.h"

#include "delivery/MessageForm.h"
#include "scheduler/ScheduledTask.h"

namespace {

bool sameTask(const ScheduledTask& first, const ScheduledTask& second) {
    return first.when == second.when && first.phone == second.phone &&
           first.account == second.account && first.accountName == second.accountName &&
           first.message == second.message;
}

QString withoutBars(QString text) {
    return text.remove(u'|');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FuzzSplit input = fuzzSplit(fuzzBytes(data, size));
    const QString line = QString::fromUtf8(input.text);
    ScheduledTask::whenText(line);
    if (const std::optional<ScheduledTask> task = ScheduledTask::readBack(line)) {
        task->messageIsFile();
        const std::optional<ScheduledTask> again = ScheduledTask::readBack(task->entry());
        fuzzCheck(again.has_value(), "the entry of a task read back is refused");
        fuzzCheck(sameTask(*task, *again), "a task read back changes through its entry");
    }

    // A task as the scheduler dialog makes one: a phone of at least one character and an
    // account name, neither with a bar, and any message.
    const QStringList parts = QString::fromUtf8(input.extra).split(u'\x1f');
    ScheduledTask made;
    qint64 seconds = 0;
    for (qsizetype index = 0; index < 4; ++index)
        seconds = seconds << 8 | fuzzNumber(input.extra, index);
    made.when = QDateTime(QDate(2020, 1, 1), QTime(0, 0)).addSecs(seconds);
    made.phone = withoutBars(parts.value(1));
    made.account = fuzzNumber(input.extra, 4) % 2 ? Operator::Zapp : Operator::MyX;
    made.accountName = withoutBars(parts.value(2));
    made.message = parts.value(3);
    if (made.phone.isEmpty()) return 0;
    const std::optional<ScheduledTask> readBack = ScheduledTask::readBack(made.entry());
    fuzzCheck(readBack.has_value(), "a task's own entry is refused");
    fuzzCheck(sameTask(made, *readBack), "a task changes through its entry");
    return 0;
}
