#pragma once

#include "common/Clock.h"

#include <QObject>
#include <functional>

class Options;
class StatusLine;

// A balloon tip at the tray icon. Title and text are cut to what the tray shows.
struct TrayBalloon {
    enum class Icon { None, Information, Warning, Error };
    static constexpr int maxTitleLength = 63;
    static constexpr int maxTextLength = 255;

    QString title;
    QString text;
    Icon icon = Icon::Information;
    int displaySeconds = 10;
    // When the program takes it down again, in ms after it shows; 0 when it does not.
    int takenDownAfterMs = 0;

    bool operator==(const TrayBalloon&) const = default;
};

// Carries the status line to the tray while the window may live there: the tray hint and,
// when asked for, a balloon for every new status text (`Timer3`, every second), each hidden
// again three seconds later (`Timer4`). Also the balloon facility other features use.
class TrayFollower : public QObject {
    Q_OBJECT
public:
    static constexpr int followIntervalMs = 1000;
    static constexpr int balloonHideDelayMs = 3000;
    static constexpr int maxHintLength = 127;

    TrayFollower(const StatusLine& status, const Options& options, Clock& clock,
                 QObject* parent = nullptr);
    ~TrayFollower() override;

    // True while the TV guide updates all its channels: the tray is then left alone.
    std::function<bool()> updatingAllChannels = [] { return false; };

    // Shows a balloon at the tray icon (it appears only while the icon is visible).
    void showBalloon(TrayBalloon balloon);
    void hideBalloon();

    QString hint() const { return hintText; }
    QString lastBallooned() const { return lastBalloonedText; }
    // The balloon option is offered only while "Minimize Corvex to tray" is on.
    bool balloonOptionAvailable() const;

    // `Timer3`: the tray follower's step.
    void Timer3Timer();

Q_SIGNALS:
    void hintChanged(const QString& hint);
    void balloonShown(const TrayBalloon& balloon);
    void balloonHidden();
    void balloonOptionAvailableChanged(bool available);

private:
    void optionChanged(const QString& key, const QVariant& value);
    void showStatusBalloon();

    const StatusLine& status;
    const Options& options;
    TimerHandle follower;   // Timer3
    TimerHandle balloonEnd; // Timer4
    QString hintText;
    QString lastBalloonedText;
};
