#pragma once

#include "settings/IniDocument.h"

#include <QString>
#include <QStringList>

// A settings file whose schedule holds one task per message, all due since yesterday and to
// the same phone, sent through the device at `device` without asking (passed tasks go), with
// no exit question and no fetch at start.
IniDocument dueTaskSettings(const QString& device, const QStringList& messages);

// The messages of the stored entries of a schedule section, as "entries" counts them.
QStringList scheduledMessages(const IniDocument& settings, const QString& section);

// Whether the program whose process is `pid` has nothing more of its schedule to send: its
// settings file at `settingsPath` holds no task to send, as the program writes it once a task
// went, and no phone tool of the program runs. The schedule is the only thing that sends
// without the user: past this, anything that went out once more would already have gone.
bool scheduleSentOut(const QString& settingsPath, qint64 pid);
