#pragma once

#include <QString>
#include <functional>
#include <memory>

class ContactsFeature;
class Options;
class PasswordCodec;
class SettingsExport;
class SettingsImport;
class TraceLog;
class UserPrompt;

// Settings transfer put into the program: the export page's button and the import dialog
// (Ctrl+O), with the import state reaching the lists and the exit sequence.
class TransferFeature {
public:
    struct Services {
        Options& options;
        PasswordCodec& codec;
        UserPrompt& prompt;
        TraceLog& trace;
        ContactsFeature& contacts;
        // `SaveSection`: the general settings written from the options as they stand.
        std::function<bool()> saveGeneralSettings;
        // The window's size, position and page from the options.
        std::function<void()> applyWindowState;
    };

    explicit TransferFeature(const Services& services);
    ~TransferFeature();

    SettingsExport& exporter() { return *settingsExport; }
    SettingsImport& importer() { return *settingsImport; }
    // How the export asks where to write its copy; the window gives a file dialog.
    void setTargetChooser(std::function<QString(const QString& proposedName)> chooser);

private:
    std::function<QString(const QString&)> chooseTarget;
    std::unique_ptr<SettingsExport> settingsExport;
    std::unique_ptr<SettingsImport> settingsImport;
};
