/*
 * Puts the delivery log's controls on the Messages page and wires the log feature into the window.
 * A Save Log File switch bound to the "checkbox1" option and a View Log button join the Switches
 * row. The button fetches the dialog registered under "TForm6", which is built from the feature's
 * viewer. The feature's tray follower drives the window's tray, and the log captions join the
 * Messages language area.
 */
#include "delivery/widgets/DeliveryLogWidgets.h"

#include "base/widgets/LanguageWidgets.h"
#include "base/widgets/PageHost.h"
#include "base/widgets/SystemTray.h"
#include "delivery/DeliveryLogFeature.h"
#include "delivery/widgets/LogViewerDialog.h"
#include "delivery/widgets/MessagesPage.h"
#include "settings/OptionKey.h"
#include "settings/SettingsTable.h"
#include "settings/widgets/OptionWidgets.h"
#include "settings/widgets/SettingsPage.h"

#include <QCheckBox>
#include <QPushButton>

namespace {

// Follower signals go straight to the tray's slots. The deferred build captures window and
// follower by reference, so both must outlive the built settings page. If no "CheckBox19" exists
// when that page is built, the balloon option is left alone.
void attachTray(PageHost& window, TrayFollower& follower) {
    SystemTray* tray = window.tray();
    QObject::connect(&follower, &TrayFollower::hintChanged, tray, &SystemTray::setHint);
    QObject::connect(&follower, &TrayFollower::balloonShown, tray, &SystemTray::showBalloon);
    QObject::connect(&follower, &TrayFollower::balloonHidden, tray, &SystemTray::hideBalloon);
    window.buildLater([&window, &follower] {
        auto* balloonOption =
            window.settingsPage()->findChild<QCheckBox*>(QStringLiteral("CheckBox19"));
        if (!balloonOption) return;
        balloonOption->setEnabled(follower.balloonOptionAvailable());
        QObject::connect(&follower, &TrayFollower::balloonOptionAvailableChanged, balloonOption,
                         &QWidget::setEnabled);
    });
}

// CheckBox1 has two entries: its caption and, marked Hint, its hint.
constexpr ControlText logTexts[] = {
    {"Button23", "&View Log", "&Jurnal"},
    {"CheckBox1", "Save Log File", "Salveaza jurnalul"},
    {"CheckBox1", "This must be checked in order \"free sms\" feature to work",
     "Aceasta optiune trebuie sa fie selectata pentru ca numarul de smsuri gratuite ramase sa "
     "functioneze",
     TextTarget::Hint},
};

} // namespace

void DeliveryLogWidgets::attach(PageHost& window, const DeliveryLogWidgets::Parts& parts) {
    // parts.deliveryLog is dereferenced without a check, so it must be set.
    DeliveryLogFeature& feature = *parts.deliveryLog;
    MessagesPage* page = window.messagesPage();

    auto* saveLog = new QCheckBox(QStringLiteral("Save Log File"));
    OptionWidgets::bind(saveLog, OptionKey("checkbox1").setting(), parts.options);
    page->addToRow(MessagesPage::Row::Switches, saveLog);
    auto* viewLog = new QPushButton(QStringLiteral("&View Log"));
    viewLog->setObjectName(QStringLiteral("Button23"));
    page->addToRow(MessagesPage::Row::Switches, viewLog);

    window.addDialog(QStringLiteral("TForm6"), [&window, &feature] {
        return new LogViewerDialog(feature.viewer(), &window);
    });
    QObject::connect(viewLog, &QPushButton::clicked, &window, [&window] {
        window.dialog<LogViewerDialog>(QStringLiteral("TForm6"))->showViewer();
    });
    attachTray(window, feature.tray());
    window.languages().add(LanguageSwitch::Area::Messages, logTexts);
}
