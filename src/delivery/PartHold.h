#pragma once

#include "common/ProcessIdentity.h"

#include <QMetaType>
#include <QString>

// What identifies a part that a peer took and may still send, so that a later start of the
// program can learn what became of it after this one ended in the middle of the send.
struct PartHold {
    enum class Road { SerialTool, ModemManager };
    Road road = Road::SerialTool;

    // SerialTool: the phone tool's process, which finishes its send on its own.
    ProcessIdentity tool;

    // ModemManager: the daemon as it was then (its unique name on the bus: a restarted daemon
    // has another, and has forgotten its messages), the modem and the message object.
    QString busOwner;
    QString modemPath;
    QString messagePath;
    int parts = 1;
};

Q_DECLARE_METATYPE(PartHold)
