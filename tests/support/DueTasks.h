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
