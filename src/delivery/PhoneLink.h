#pragma once

#include <QList>
#include <QString>

// A phone or modem that a desktop service reaches for us, as the port box lists it:
// `reference` is what the device-target setting stores ("mm:<equipment identifier>",
// "kdeconnect:<device id>"), `caption` what the drop-down shows.
struct PhoneLink {
    QString reference;
    QString caption;
};
using PhoneLinks = QList<PhoneLink>;
