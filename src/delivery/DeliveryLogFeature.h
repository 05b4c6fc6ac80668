#pragma once

#include "base/TrayFollower.h"
#include "delivery/DeliveryLog.h"
#include "delivery/LogViewer.h"

#include <QObject>

class Clock;
class DeviceRoad;
class Options;
class StatusLine;
class TraceLog;
class UserPrompt;

// The delivery log, the log viewer's logic, the tray follower with its balloons, and the
// debugging switch of the developer trace.
class DeliveryLogFeature : public QObject {
    Q_OBJECT
public:
    struct Services {
        Options& options;
        UserPrompt& prompt;
        Clock& clock;
        StatusLine& status;
        TraceLog& trace;
        DeviceRoad& device;
    };

    explicit DeliveryLogFeature(const Services& services);
    ~DeliveryLogFeature() override;

    // Called by the web road when a part has gone out through the Zapp portal: a new entry at
    // the top of log.txt when "Save log file" is on. False, after telling the user, when the
    // log could not be written.
    bool AddLogEntry(const QString& zappUser, const QString& recipientAsTyped,
                     const QString& messageText) {
        return deliveryLog.AddLogEntry(zappUser, recipientAsTyped, messageText);
    }

    DeliveryLog& log() { return deliveryLog; }
    LogViewer& viewer() { return logViewer; }
    TrayFollower& tray() { return trayFollower; }

private:
    DeliveryLog deliveryLog;
    LogViewer logViewer;
    TrayFollower trayFollower;
};
