/*
 * Adds a down-arrow button at the end of a line edit. Each click builds a new menu, which deletes
 * itself when closed. The menu lists phone links from ModemManager and KDE Connect, then a
 * separator if any links were found, then the serial ports present under devFolder. Picking an
 * entry stores its reference or port name in the "activesyncloc" option. Nothing is cached, so a
 * device plugged in between clicks appears the next time the menu opens.
 */
#include "settings/PortListWidget.h"

#include "common/StyleIconWidgets.h"
#include "delivery/KdeConnectChannel.h"
#include "delivery/ModemManagerModems.h"
#include "delivery/SerialPorts.h"
#include "settings/Options.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>

namespace {

// The tooltip's language is picked once, when attach runs; changing the language later does not
// update it.
const TextPair listTip{QStringLiteral("Modems, linked phones and serial ports present"),
                       QStringLiteral("Modemurile, telefoanele legate si porturile seriale "
                                      "prezente")};
// Added as a disabled entry so the port section never looks empty, even when phone links are
// listed above it.
const TextPair noPort{QStringLiteral("No serial port found"),
                      QStringLiteral("Nu s-a gasit niciun port serial")};

} // namespace

void PortListWidget::attach(QLineEdit* targetEdit, Options& options, const QString& devFolder) {
    QAction* open = targetEdit->addAction(
        StyleIconWidgets::standardIcon(targetEdit->style(), QStyle::SP_ArrowDown),
        QLineEdit::TrailingPosition);
    open->setObjectName(QStringLiteral("PortList"));
    open->setToolTip(listTip.in(interfaceLanguage(options)));
    // targetEdit is the connection's context, so the slot goes away with the edit; options is
    // captured by reference and must outlive the edit, while devFolder is captured by copy.
    QObject::connect(open, &QAction::triggered, targetEdit, [targetEdit, &options, devFolder] {
        auto* menu = new QMenu(targetEdit);
        menu->setObjectName(QStringLiteral("PortMenu"));
        // A new menu is made on every click, so deleting it on close keeps repeated clicks from
        // piling up child menus under the edit.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // The desktop's own phone links first: they share the modem with the rest of the
        // desktop, where a serial port would take it away from ModemManager.
        const PhoneLinks links = ModemManagerModems::links() + KdeConnectDevices::links();
        for (const PhoneLink& link : links)
            menu->addAction(link.caption, &options, [&options, reference = link.reference] {
                options.setValue(QStringLiteral("activesyncloc"), reference);
            });
        if (!links.isEmpty()) menu->addSeparator();
        const QStringList ports = SerialPorts::present(devFolder);
        for (const QString& port : ports)
            menu->addAction(port, &options, [&options, port] {
                options.setValue(QStringLiteral("activesyncloc"), port);
            });
        if (ports.isEmpty())
            menu->addAction(noPort.in(interfaceLanguage(options)))->setEnabled(false);
        menu->setMinimumWidth(targetEdit->width());
        // The menu opens at the edit's bottom-left corner and is at least as wide as the edit;
        // popup returns without waiting for a choice.
        menu->popup(targetEdit->mapToGlobal(QPoint(0, targetEdit->height())));
    });
}
