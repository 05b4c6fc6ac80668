/*
 * Wraps a tray icon and its Restore/Exit menu: a menu choice, or a click or double click on the
 * icon, becomes the restoreRequested or exitRequested signal, and the last visibility and hint
 * given are kept.
 */
#include "app/SystemTray.h"

#include <QApplication>
#include <QMenu>
#include <QStyle>
#include <QSystemTrayIcon>

SystemTray::SystemTray(QObject* parent)
    : QObject(parent)
    , icon(new QSystemTrayIcon(this))
    , contextMenu(new QMenu) {
    // Without an application window icon, a standard style icon stands in.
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

// The menu has no parent object, so it is deleted here; the icon, a child, goes with this object.
SystemTray::~SystemTray() {
    delete contextMenu;
}

void SystemTray::setVisible(bool shown) {
    visible = shown;
    // The wish is recorded even where no tray exists; only the icon's own visibility waits on one.
    if (QSystemTrayIcon::isSystemTrayAvailable()) icon->setVisible(shown);
}

void SystemTray::setHint(const QString& hint) {
    hintText = hint;
    icon->setToolTip(hint);
}
