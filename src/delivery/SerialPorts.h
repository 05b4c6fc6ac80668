#pragma once

#include "common/TextPair.h"

#include <QString>
#include <QStringList>

// The serial ports a modem may sit on, and what to do when one cannot be opened.
namespace SerialPorts {

// The ports present under `devFolder` ("/dev" on a real system, a fake tree in tests): the
// stable names of serial/by-id first, then ttyUSB*, ttyACM* and ttyS* in natural order. On
// the real /dev the kernel's fixed ttyS nodes count only when Qt Serial Port finds a port
// behind them.
QStringList present(const QString& devFolder = QStringLiteral("/dev"));

// What fixes a port that `gsmsendsms` could not open, read from the tool's message
// ("... (errno: N/...)") and the device itself; empty for any other failure.
TextPair openFailureAdvice(const QString& port, const QString& toolMessage);

} // namespace SerialPorts
