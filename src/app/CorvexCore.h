#pragma once

#include "app/ProgramPrompt.h"
#include "app/ProgramShell.h"
#include "common/StatusLine.h"
#include "common/TraceLog.h"
#include "contacts/CurrentAccounts.h"
#include "delivery/DeviceRoad.h"
#include "delivery/MessageForm.h"
#include "delivery/SendFunnel.h"
#include "delivery/ZappSession.h"
#include "settings/Options.h"
#include "settings/PasswordCodec.h"

#include <memory>
#include <vector>

class Clock;
class ContactsFeature;
class DeliveryLogFeature;
class EditorFeature;
class RatesFeature;
class TransferFeature;
class OnlineFeature;
class IniDocument;
class SchedulerFeature;
class StoredFeature;
class TvGuideFeature;
class UserPrompt;
class WeatherFeature;

// The program's logic, put together: every feature's state and rules, without widgets, and
// the order in which the start and the exit run their steps on them. The main window shows
// it; tests drive it directly with a fake prompt and a fake clock.
class CorvexCore : private SendFunnel::Program, private ProgramShell::Steps {
public:
    CorvexCore(UserPrompt& shownPrompt, Clock& clock, const QStringList& parameters);
    ~CorvexCore();

    // The start-up read of corvex.ini: one parse, every feature served from it.
    void readSettings() override;
    // The file as the start read it, for the steps that finish the start (the first call
    // takes it; later calls, or a start whose read failed, read the file again).
    IniDocument takeSettingsReadAtStart();
    // The exit's writes: the general settings and every feature's sections, in one save.
    // False, after telling the user, when the system refused the write.
    bool saveSettings();
    // Every exit write, in its order (the settings, the channel lists, the exchange table).
    bool saveAll(SaveRun run) override;
    // `SaveSection`: the general settings alone, from the options as they stand now (the
    // settings export writes them before it copies the file).
    bool SaveSection();
    // "Remember this User": selects MyX and, unless imported settings are in force, stores
    // the current accounts (`SavePass`).
    bool rememberUser() override;
    // Whether the recipient is exempt from the length check (section "ONU", read each send).
    bool isExemptRecipient(const QString& recipient) override;

    // Every feature asks the user through this one, in front of the prompt the core was given.
    ProgramPrompt programPrompt;
    UserPrompt& prompt;
    Clock& clock;
    Options options;
    StatusLine status;
    TraceLog trace;
    MessageForm form;
    CurrentAccounts accounts;
    PasswordCodec codec;
    DeviceRoad device;
    std::unique_ptr<ZappSession> zapp;
    std::unique_ptr<SendFunnel> funnel;
    std::unique_ptr<ProgramShell> shell;
    // The features, each taking the parts above that it uses.
    std::unique_ptr<DeliveryLogFeature> deliveryLog;
    std::unique_ptr<ContactsFeature> contacts;
    std::unique_ptr<EditorFeature> editor;
    std::unique_ptr<SchedulerFeature> scheduler;
    std::unique_ptr<TvGuideFeature> tvGuide;
    std::unique_ptr<RatesFeature> rates;
    std::unique_ptr<TransferFeature> transfer;
    std::unique_ptr<WeatherFeature> weather;
    std::unique_ptr<OnlineFeature> online;

private:
    void makeFeatures();
    void connectFeatures();
    // The main window's own state (size, position, active page) from and to the options;
    // nothing without a window.
    void applyWindowState();
    void storeWindowState();
    // The options that follow the window and the Messages tab, taken before a save.
    void takeWindowState();
    // `SaveSection`, with every feature's sections too when withFeatures.
    bool writeGeneralSettings(bool withFeatures);
    // The close of `SaveSection` with "saveuserandpass": the current accounts as the
    // operator's own command stores them (nothing for MyX while imported settings are in
    // force).
    bool rememberAccountsOnSave();

    // SendFunnel::Program
    QString formatAnsi(const QString& text) override;
    QString resolveName(const QString& recipient) override;
    QString zappUser() override;
    QString zappPassword() override;
    bool closeMainWindow() override;
    bool closeForCommandLine() override;
    void hideToTray() override;
    void showFromTray() override;
    bool addLogEntry(const QString& zappUser, const QString& recipientAsTyped,
                     const QString& text) override;

    // ProgramShell::Steps
    void firstShow() override;
    void loadExchangeTable() override;
    void startTvGuide() override;
    void loadSignature() override;
    void checkForUpdates() override;
    void openSettingsImport() override;
    bool temporaryImportInForce() override;
    bool updateWaiting() override;
    void launchUpdate() override;

    // The features whose sections are read at start and written with the settings.
    std::vector<StoredFeature*> storedFeatures;
    std::unique_ptr<IniDocument> settingsReadAtStart;
};
