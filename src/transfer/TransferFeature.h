#pragma once

#include <QString>
#include <functional>
#include <memory>

class CorvexCore;
class SettingsExport;
class SettingsImport;

// Settings transfer put into the program: the export page's button and the import dialog
// (Ctrl+O), with the import state reaching the lists and the exit sequence.
class TransferFeature {
public:
    explicit TransferFeature(CorvexCore& core);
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
