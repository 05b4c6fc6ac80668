#pragma once

#include "common/widgets/ControlTextWidgets.h"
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
    // Whether the notebook's option pages are built with the page or by `buildOptionPages`
    // (until then each is an empty page with its name, which takes its tab's caption).
    enum class OptionPages { Now, Later };

    explicit SettingsPage(Options& options, OptionPages when = OptionPages::Now,
                          QWidget* parent = nullptr);

    // Builds the option pages where they are not built yet.
    void buildOptionPages();

    // The page's captions and hints in the two languages.
    static std::span<const ControlText> languageTexts();

    QGroupBox* scheduleGroup() const { return schedule; }
    QTabWidget* pages() const { return notebook; }

private:
    QWidget* makeOptionPage(SettingPlace place);
    QWidget* makeNetworkPage();

    Options& options;
    bool optionPagesBuilt = false;
    QGroupBox* schedule = nullptr;
    QTabWidget* notebook = nullptr;
};
