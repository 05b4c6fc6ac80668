#pragma once

#include <QObject>

class QMenu;
class QSystemTrayIcon;

// The tray icon with its Restore and Exit menu. Where the desktop has no tray the icon's
// state is still kept, so the program behaves the same and says nothing wrong.
class SystemTray : public QObject {
    Q_OBJECT
public:
    explicit SystemTray(QObject* parent = nullptr);
    ~SystemTray() override;

    bool isVisible() const { return visible; }
    void setVisible(bool shown);
    void setHint(const QString& hint);
    QString hint() const { return hintText; }
    QMenu* menu() const { return contextMenu; }

Q_SIGNALS:
    void restoreRequested();
    void exitRequested();

private:
    QSystemTrayIcon* icon = nullptr;
    QMenu* contextMenu = nullptr;
    QString hintText;
    bool visible = false;
};
