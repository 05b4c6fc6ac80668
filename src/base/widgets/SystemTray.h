#pragma once

#include "base/TrayFollower.h"

#include <QObject>
#include <functional>
#include <optional>

class QMenu;
class QSystemTrayIcon;

// The tray icon with its Restore and Exit menu, its hint and its balloons. Where the desktop
// has no tray, or no balloons, the icon's state is still kept, so the program behaves the
// same and says nothing wrong.
class SystemTray : public QObject {
    Q_OBJECT
public:
    explicit SystemTray(QObject* parent = nullptr);
    ~SystemTray() override;

    // Whether the desktop has a tray to put the icon in (stock GNOME has none).
    bool isAvailable() const { return availability(); }
    void setAvailability(std::function<bool()> check) { availability = std::move(check); }

    bool isVisible() const { return visible; }
    void setVisible(bool shown);
    void setHint(const QString& hint);
    QString hint() const { return hintText; }
    QMenu* menu() const { return contextMenu; }

    // A balloon appears only while the icon is visible; hiding the icon takes it down.
    void showBalloon(const TrayBalloon& balloon);
    void hideBalloon();
    // The balloon now shown, if any.
    const std::optional<TrayBalloon>& balloon() const { return shownBalloon; }

Q_SIGNALS:
    void restoreRequested();
    void exitRequested();

private:
    QSystemTrayIcon* icon = nullptr;
    QMenu* contextMenu = nullptr;
    std::function<bool()> availability;
    QString hintText;
    std::optional<TrayBalloon> shownBalloon;
    bool visible = false;
};
