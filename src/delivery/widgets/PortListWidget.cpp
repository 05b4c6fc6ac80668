/*
 * Gives the target box a trailing arrow that, on each click, builds a fresh self-deleting menu
 * filled by a PortMenu. The serial ports go in at once below a separator. A disabled "looking"
 * entry sits above the separator until both the ModemManager and KDE Connect asks have answered,
 * and their links are inserted above it. Picking any entry writes its port name or link reference
 * to the "activesyncloc" option.
 */
#include "delivery/widgets/PortListWidget.h"

#include "common/widgets/StyleIconWidgets.h"
#include "delivery/KdeConnectChannel.h"
#include "delivery/ModemManagerModems.h"
#include "delivery/SerialPorts.h"
#include "settings/Options.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>

namespace {

const TextPair listTip{QStringLiteral("Modems, linked phones and serial ports present"),
                       QStringLiteral("Modemurile, telefoanele legate si porturile seriale "
                                      "prezente")};
const TextPair noPort{QStringLiteral("No serial port found"),
                      QStringLiteral("Nu s-a gasit niciun port serial")};
const TextPair looking{QStringLiteral("Looking for modems and phones..."),
                       QStringLiteral("Se cauta modemuri si telefoane...")};

// One opened drop-down, filled in as the daemons answer: the desktop's phone links first (they
// share the modem with the rest of the desktop, where a serial port would take it away from
// ModemManager), modems before phones whichever answers first, then the serial ports.
class PortMenu : public QObject {
public:
    // Parented to the menu, so it is deleted with it.
    PortMenu(QMenu* menu, Options& options)
        : QObject(menu)
        , menu(menu)
        , options(options) {
        placeholder = menu->addAction(looking.in(interfaceLanguage(options)));
        placeholder->setObjectName(QStringLiteral("PortListLooking"));
        placeholder->setEnabled(false);
        separator = menu->addSeparator();
    }

    void addPorts(const QStringList& ports) {
        // Each entry captures its port name by value; an empty list leaves one disabled "No serial
        // port found" entry.
        for (const QString& port : ports)
            menu->addAction(port, &options, [&options = options, port] { choose(options, port); });
        if (ports.isEmpty())
            menu->addAction(noPort.in(interfaceLanguage(options)))->setEnabled(false);
    }

    void addModems(const PhoneLinks& modems) {
        // Inserting before the first phone keeps modems above phones whichever answers first.
        // After phones P1 and P2, modem M1 goes before P1, and M2 before P1 too, giving M1, M2,
        // P1, P2.
        for (const PhoneLink& link : modems)
            menu->insertAction(firstPhone ? firstPhone : placeholder, linkAction(link));
        answered();
    }

    void addPhones(const PhoneLinks& phones) {
        for (const PhoneLink& link : phones) {
            QAction* action = linkAction(link);
            menu->insertAction(placeholder, action);
            // Only the first phone is remembered; it is where modems answering later are inserted.
            if (!firstPhone) firstPhone = action;
        }
        answered();
    }

private:
    QAction* linkAction(const PhoneLink& link) {
        auto* action = new QAction(link.caption, menu);
        QObject::connect(
            action, &QAction::triggered, &options,
            [&options = options, reference = link.reference] { choose(options, reference); });
        // links counts every link entry so that answered can tell whether any was found.
        ++links;
        return action;
    }

    static void choose(Options& options, const QString& target) {
        options.setValue("activesyncloc", target);
    }

    // Both daemons have answered (or given up): the note goes, and the separator with it when
    // no link was found.
    void answered() {
        // Each ask's answer calls this once; only the second removes the note. deleteLater defers
        // the deletion until control returns to the event loop.
        if (++answers < 2) return;
        menu->removeAction(placeholder);
        placeholder->deleteLater();
        if (links == 0) {
            menu->removeAction(separator);
            separator->deleteLater();
        }
    }

    QMenu* menu;
    Options& options;
    QAction* placeholder = nullptr;
    QAction* separator = nullptr;
    QAction* firstPhone = nullptr;
    int links = 0;
    int answers = 0;
};

} // namespace

void PortListWidget::attach(QLineEdit* targetEdit, Options& options, const QString& devFolder) {
    QAction* open = targetEdit->addAction(
        StyleIconWidgets::standardIcon(targetEdit->style(), QStyle::SP_ArrowDown),
        QLineEdit::TrailingPosition);
    open->setObjectName(QStringLiteral("PortList"));
    open->setToolTip(listTip.in(interfaceLanguage(options)));
    // options is captured by reference and must outlive the box; devFolder is copied.
    QObject::connect(open, &QAction::triggered, targetEdit, [targetEdit, &options, devFolder] {
        auto* menu = new QMenu(targetEdit);
        menu->setObjectName(QStringLiteral("PortMenu"));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // Lives as long as the menu; the answers stop coming when the menu goes.
        auto* filling = new PortMenu(menu, options);
        filling->addPorts(SerialPorts::present(devFolder));
        ModemManagerModems::ask(menu, [filling](const ModemManagerModems::Modems& modems) {
            filling->addModems(ModemManagerModems::links(modems));
        });
        KdeConnectDevices::ask(menu,
                               [filling](const PhoneLinks& phones) { filling->addPhones(phones); });
        // The menu is at least as wide as the box and opens just under its lower left corner.
        menu->setMinimumWidth(targetEdit->width());
        menu->popup(targetEdit->mapToGlobal(QPoint(0, targetEdit->height())));
    });
}
