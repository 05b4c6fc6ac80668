#pragma once

#include <QString>
#include <QVariant>
#include <span>

// `Password` is held plain in memory and stored in the fixed-key encoded form.
enum class SettingType { Bool, Int, String, DateTime, Password };

// Where a setting's control lives. `Hidden` settings are carried in the file and in memory
// but have no visible control; `Elsewhere` ones are shown by their feature's own page.
enum class SettingPlace { Hidden, Elsewhere, Visual, Visual2, Automation, Network, General };

// One general setting: where it is stored, what it holds, and the control that shows it.
struct SettingDef {
    const char* section;
    const char* key;
    SettingType type;
    const char* defaultValue; // in the file's written form ("1", "0", "", ISO date-time)
    const char* objectName;   // the control's objectName, empty when no control shows it
    SettingPlace place;
    const char* caption; // the control's English caption
    bool readAtStart = true;

    QVariant defaultVariant() const;
};

// Every general setting of the sections "Options", "TV", "Network" and the "onuactive" key of
// "ONU", in the order they are written.
std::span<const SettingDef> settingsTable();
const SettingDef* findSetting(const QString& key);
