#pragma once

#include <QString>

class Options;
class QLineEdit;

// Gives the device-target box a drop-down button that lists, read afresh each time it opens,
// the ModemManager modems and KDE Connect phones (stored as their references) and then the
// serial ports present; picking one stores it as the target. The box stays free text for a
// device path typed by hand or the companion program's path.
//
// The serial ports show at once; the modems and phones are asked of their daemons without
// waiting and fill in as the answers come, while an entry named "PortListLooking" says that
// the drop-down is still looking. A daemon that does not answer never holds up the window.
namespace PortListWidget {

void attach(QLineEdit* targetEdit, Options& options,
            const QString& devFolder = QStringLiteral("/dev"));

} // namespace PortListWidget
