#pragma once

#include "common/ControlTextWidgets.h"
#include "settings/SettingsTable.h"

#include <QWidget>

class Options;
class QGroupBox;
class QTabWidget;

// The Settings tab: the Schedule group above a notebook with the pages Visual, Visual 2,
// Automation, Network and General, whose controls are made from the settings table.
class SettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPage(Options& options, QWidget* parent = nullptr);

    // The page's captions and hints in the two languages.
    static std::span<const ControlText> languageTexts();

    QGroupBox* scheduleGroup() const { return schedule; }
    QTabWidget* pages() const { return notebook; }

private:
    QWidget* makeOptionPage(SettingPlace place, Options& options);
    QWidget* makeNetworkPage(Options& options);

    QGroupBox* schedule = nullptr;
    QTabWidget* notebook = nullptr;
};
