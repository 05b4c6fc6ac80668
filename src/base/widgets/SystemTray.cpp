/*
 * Wraps the desktop tray icon and keeps its visibility, hint and current balloon in this object.
 * That state is kept even where the desktop has no tray or no balloons, so callers can always read
 * it. The Restore and Exit menu actions, and a click or double-click on the icon, are passed on as
 * signals.
 */
#include "base/widgets/SystemTray.h"

#include <QApplication>
#include <QMenu>
#include <QStyle>
#include <QSystemTrayIcon>

namespace {

// Error maps to Critical; the final return covers values outside the enum.
QSystemTrayIcon::MessageIcon messageIcon(TrayBalloon::Icon icon) {
    switch (icon) {
    case TrayBalloon::Icon::None:
        return QSystemTrayIcon::NoIcon;
    case TrayBalloon::Icon::Information:
        return QSystemTrayIcon::Information;
    case TrayBalloon::Icon::Warning:
        return QSystemTrayIcon::Warning;
    case TrayBalloon::Icon::Error:
        return QSystemTrayIcon::Critical;
    }
    return QSystemTrayIcon::Information;
}

} // namespace

SystemTray::SystemTray(QObject* parent)
    : QObject(parent)
    , icon(new QSystemTrayIcon(this))
    , contextMenu(new QMenu)
    , availability([] { return QSystemTrayIcon::isSystemTrayAvailable(); }) {
    // Without an application icon, a standard style icon is used so the tray still shows
    // something.
    icon->setIcon(QApplication::windowIcon().isNull()
                      ? QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation)
                      : QApplication::windowIcon());
    QAction* restore = contextMenu->addAction(QStringLiteral("Restore"));
    restore->setObjectName(QStringLiteral("Restore1"));
    QAction* exit = contextMenu->addAction(QStringLiteral("Exit"));
    exit->setObjectName(QStringLiteral("Exit1"));
    connect(restore, &QAction::triggered, this, &SystemTray::restoreRequested);
    connect(exit, &QAction::triggered, this, &SystemTray::exitRequested);
    icon->setContextMenu(contextMenu);
    connect(icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
        if (why == QSystemTrayIcon::Trigger || why == QSystemTrayIcon::DoubleClick)
            Q_EMIT restoreRequested();
    });
}

SystemTray::~SystemTray() {
    delete contextMenu;
}

void SystemTray::setVisible(bool shown) {
    visible = shown;
    if (!shown) shownBalloon.reset();
    // The flag is recorded either way; the real icon is touched only where a tray exists.
    if (isAvailable()) icon->setVisible(shown);
}

void SystemTray::setHint(const QString& hint) {
    hintText = hint;
    icon->setToolTip(hint);
}

void SystemTray::showBalloon(const TrayBalloon& balloon) {
    // While hidden a balloon is not even recorded.
    if (!visible) return;
    shownBalloon = balloon;
    // Past this point the balloon is recorded even when the desktop cannot show it.
    if (!icon->isVisible() || !QSystemTrayIcon::supportsMessages()) return;
    // The desktop cannot be told to take a message down later, so it is asked to show it no
    // longer than the program will keep it up.
    int shownMs = balloon.displaySeconds * 1000;
    // For example 10 display seconds gives 10000 ms, and a take-down after 4000 ms cuts it to
    // 4000; zero or less means no limit.
    if (balloon.takenDownAfterMs > 0) shownMs = std::min(shownMs, balloon.takenDownAfterMs);
    icon->showMessage(balloon.title, balloon.text, messageIcon(balloon.icon), shownMs);
}

void SystemTray::hideBalloon() {
    // Only the record is cleared.
    shownBalloon.reset();
}
