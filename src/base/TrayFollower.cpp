/*
 * Follows the status line into the tray. The Timer3 timer ticks every second and rebuilds the tray
 * hint from the status text. While the balloon option is on, each tick also shows a balloon for
 * every status text not yet shown. The single-shot Timer4 timer takes each balloon down after
 * three seconds. Option changes toggle the balloon at once or report whether the balloon option is
 * offered.
 */
#include "base/TrayFollower.h"

#include "common/ProgramInfo.h"
#include "common/StatusLine.h"
#include "settings/Options.h"

namespace {

constexpr OptionKey trayOption("checkbox13");
constexpr OptionKey balloonOption("checkbox19");

} // namespace

TrayFollower::TrayFollower(const StatusLine& status, const Options& options, Clock& clock,
                           QObject* parent)
    : QObject(parent)
    , status(status)
    , options(options)
    , follower(clock.createTimer())
    , balloonEnd(clock.createTimer())
    , hintText(ProgramInfo::trayHint) {
    connect(follower.get(), &ClockTimer::timeout, this, &TrayFollower::Timer3Timer);
    follower->start(followIntervalMs);
    // Single shot: it fires once per balloon, and each start restarts the three seconds.
    balloonEnd->setSingleShot(true);
    connect(balloonEnd.get(), &ClockTimer::timeout, this, &TrayFollower::hideBalloon);
    connect(&options, &Options::changed, this, &TrayFollower::optionChanged);
}

TrayFollower::~TrayFollower() = default;

void TrayFollower::showBalloon(TrayBalloon balloon) {
    balloon.title.truncate(TrayBalloon::maxTitleLength);
    balloon.text.truncate(TrayBalloon::maxTextLength);
    Q_EMIT balloonShown(balloon);
}

void TrayFollower::hideBalloon() {
    balloonEnd->stop();
    Q_EMIT balloonHidden();
}

bool TrayFollower::balloonOptionAvailable() const {
    return options.flag(trayOption);
}

void TrayFollower::Timer3Timer() {
    // While the tray option is off or all channels update, the whole step is skipped; hint and
    // balloon keep their last state.
    if (updatingAllChannels() || !options.flag(trayOption)) return;
    const QString text = status.currentText();
    // The hint is the tray hint, " - " and the status text, cut to 127 characters in all;
    // hintChanged fires only when this differs from the last hint.
    const QString hint = (ProgramInfo::trayHint + QStringLiteral(" - ") + text).left(maxHintLength);
    if (hint != hintText) {
        hintText = hint;
        Q_EMIT hintChanged(hintText);
    }
    // Comparing with the last ballooned text keeps one status text from being ballooned again on
    // every tick.
    if (options.flag(balloonOption) && text != lastBalloonedText) showStatusBalloon();
}

// The status text in a balloon that the follower takes down three seconds later; a newer
// one starts the three seconds again.
void TrayFollower::showStatusBalloon() {
    lastBalloonedText = status.currentText();
    TrayBalloon balloon{ProgramInfo::applicationTitle, lastBalloonedText};
    balloon.takenDownAfterMs = balloonHideDelayMs;
    showBalloon(balloon);
    balloonEnd->start(balloonHideDelayMs);
}

void TrayFollower::optionChanged(const QString& key, const QVariant& value) {
    if (key == balloonOption.name()) {
        // Switching the option on balloons the current text at once, even if that text was shown
        // before.
        if (value.toBool())
            showStatusBalloon();
        else
            hideBalloon();
    } else if (key == trayOption.name()) {
        Q_EMIT balloonOptionAvailableChanged(value.toBool());
    }
}
