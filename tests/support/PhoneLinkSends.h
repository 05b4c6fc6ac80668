#pragma once

#include "StandInKdeConnect.h"
#include "StandInModemManager.h"

#include <QStringList>

// What reached either stand-in phone link, as "<number> <text>": the modem's first.
inline QStringList sentThroughLinks(const StandInModemManager& modemManager,
                                    const StandInKdeConnect& kdeConnect) {
    QStringList texts;
    for (const StandInModemManager::SentMessage& message : modemManager.sentMessages())
        texts << message.number + u' ' + message.text;
    for (const StandInSms& message : kdeConnect.messages())
        texts << message.addresses.join(u',') + u' ' + message.text;
    return texts;
}
