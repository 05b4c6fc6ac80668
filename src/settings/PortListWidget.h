#pragma once

#include <QString>

class Options;
class QLineEdit;

// Gives the device-target box a drop-down button that lists, read afresh each time it opens,
// the ModemManager modems and KDE Connect phones (stored as their references) and then the
// serial ports present; picking one stores it as the target. The box stays free
// text for a device path typed by hand or the companion program's path.
namespace PortListWidget {

void attach(QLineEdit* targetEdit, Options& options,
            const QString& devFolder = QStringLiteral("/dev"));

} // namespace PortListWidget
