#include "settings/PortListWidget.h"

#include "common/StyleIconWidgets.h"
#include "delivery/SerialPorts.h"
#include "settings/Options.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>

namespace {

const TextPair listTip{QStringLiteral("Serial ports present"),
                       QStringLiteral("Porturile seriale prezente")};
const TextPair noPort{QStringLiteral("No serial port found"),
                      QStringLiteral("Nu s-a gasit niciun port serial")};

} // namespace

void PortListWidget::attach(QLineEdit* targetEdit, Options& options, const QString& devFolder) {
    QAction* open = targetEdit->addAction(
        StyleIconWidgets::standardIcon(targetEdit->style(), QStyle::SP_ArrowDown),
        QLineEdit::TrailingPosition);
    open->setObjectName(QStringLiteral("PortList"));
    open->setToolTip(listTip.in(interfaceLanguage(options)));
    QObject::connect(open, &QAction::triggered, targetEdit, [targetEdit, &options, devFolder] {
        auto* menu = new QMenu(targetEdit);
        menu->setObjectName(QStringLiteral("PortMenu"));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        const QStringList ports = SerialPorts::present(devFolder);
        for (const QString& port : ports)
            menu->addAction(port, &options, [&options, port] {
                options.setValue(QStringLiteral("activesyncloc"), port);
            });
        if (ports.isEmpty())
            menu->addAction(noPort.in(interfaceLanguage(options)))->setEnabled(false);
        menu->setMinimumWidth(targetEdit->width());
        menu->popup(targetEdit->mapToGlobal(QPoint(0, targetEdit->height())));
    });
}
