#pragma once

#include <QString>
#include <QVariant>

#include <iterator>
#include <span>

// `Password` is held plain in memory and stored in the fixed-key encoded form.
enum class SettingType { Bool, Int, String, DateTime, Password };

// Where a setting's control lives. `Hidden` settings are carried in the file and in memory
// but have no visible control; `Elsewhere` ones are shown by their feature's own page.
enum class SettingPlace { Hidden, Elsewhere, Visual, Visual2, Automation, Network, General };

// The values an index setting may take when it is read from the file. A choice stored as an
// index comes back within its list, as the program shows it, so that the exit writes back
// what is shown.
struct Choices {
    enum class Outside : quint8 {
        Kept,    // any value: not a choice
        Bounded, // a value outside [first, last] reads as the nearer end
        First,   // a value outside [first, last] reads as the first
    };
    Outside outside = Outside::Kept;
    int first = 0;
    int last = 0;

    static constexpr Choices bounded(int first, int last) {
        return {Outside::Bounded, first, last};
    }
    // The indexes of a list of count entries.
    static constexpr Choices list(int count) { return {Outside::First, 0, count - 1}; }

    constexpr int count() const { return outside == Outside::Kept ? 0 : last - first + 1; }
    constexpr int within(int index) const {
        switch (outside) {
        case Outside::Kept:
            break;
        case Outside::Bounded:
            return index < first ? first : index > last ? last : index;
        case Outside::First:
            return index >= first && index <= last ? index : first;
        }
        return index;
    }
};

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
    Choices choices = {};
    // False for a key that its own page writes: SaveSection leaves it alone.
    bool isWrittenBySaveSection = true;

    QVariant defaultVariant() const;
    // An index read from the file, brought within the setting's choices.
    constexpr int withinChoices(int index) const { return choices.within(index); }
};

namespace SettingsRows {

using enum SettingType;
using enum SettingPlace;

// Every general setting of the sections "Options", "TV", "Network" and the "onuactive" key of
// "ONU", in the order they are written. Visible here so that OptionKey can check a key's
// name while the program is compiled.
inline constexpr SettingDef rows[] = {
    // section, key, type, default, control, place, caption[, read at start, choices,
    // written by SaveSection]
    {"Options", "checkbox2", Bool, "1", "CheckBox2", Visual, "Auto insert last phone number"},
    {"Options", "checkbox6", Bool, "1", "CheckBox6", Visual,
     "Uppercase after \".\",  \";\", \"?\", \"!\""},
    {"Options", "checkbox1", Bool, "1", "CheckBox1", Elsewhere, "Save Log File"},
    {"Options", "edit3", String, "", "", Elsewhere, ""},
    {"Options", "checkbox13", Bool, "1", "CheckBox13", Visual, "Minimize Corvex to tray"},
    {"Options", "checkbox14", Bool, "1", "CheckBox14", Elsewhere,
     "Check at startup for new versions"},
    {"Options", "checkbox15", Bool, "0", "CheckBox15", Elsewhere,
     "Auto download and launch the new version"},
    // A language of 1 or more is Romanian, 0 English, and below that no language is chosen (the
    // texts stay English).
    {"Options", "radiogroup1", Int, "0", "RadioGroup1", Elsewhere, "Language Selection", true,
     Choices::bounded(-1, 1)},
    {"Options", "checkbox17", Bool, "0", "CheckBox17", Automation,
     "Clear message box after sending"},
    {"Options", "checkbox19", Bool, "1", "CheckBox19", Visual,
     "Show balloon tips with progress when minimized"},
    {"Options", "checkbox20", Bool, "0", "CheckBox20", Automation,
     "Auto minimize and restore when sending / done"},
    {"Options", "checkbox21", Bool, "0", "CheckBox21", Automation,
     "Alternate \"Add Space\" method"},
    {"Options", "checkbox22", Bool, "0", "CheckBox22", Visual2,
     "Hide Add button in the Messages tab"},
    {"Options", "checkbox23", Bool, "0", "CheckBox23", Visual, "Start minimized"},
    {"Options", "checkbox7", Bool, "0", "CheckBox7", Automation, "Auto save phonebook numbers"},
    {"Options", "checkbox9", Bool, "1", "CheckBox9", Automation,
     "Auto close phonebook after pressing Add to phone"},
    {"Options", "bug", Bool, "0", "bug", General, "Enable debugging mode"},
    {"Options", "checkbox10", Bool, "0", "CheckBox10", Visual, "Remember window position"},
    {"Options", "top", Int, "0", "", Hidden, ""},
    {"Options", "left", Int, "0", "", Hidden, ""},
    {"Options", "checkbox11", Bool, "0", "CheckBox11", Elsewhere, "Enabled"},
    {"Options", "checkbox12", Bool, "1", "CheckBox12", General, "Confirmation on exit"},
    {"Options", "checkbox25", Bool, "1", "CheckBox25", General, "Enable Hints"},
    {"Options", "checkbox26", Bool, "0", "CheckBox26", Automation,
     "Execute passed tasks without asking"},
    {"Options", "datetimepicker1", DateTime, "2004-12-26T00:52:00", "", Elsewhere, ""},
    {"Options", "checkbox29", Bool, "0", "CheckBox29", Hidden,
     "Show no of SMS left when send and close checked"},
    {"Options", "pagecontrol1", Int, "0", "PageControl1", Elsewhere, ""},
    {"Options", "myzorzapp", Bool, "1", "", Elsewhere, ""},
    {"Options", "hidetv", Bool, "0", "CheckBox3", Visual2, "Hide TV Guide tab"},
    {"Options", "hidecurs", Bool, "0", "CheckBox16", Visual2, "Hide Curs"},
    {"Options", "saveexchange", Bool, "1", "CheckBox18", General, "Save exchange rates on exit"},
    {"Options", "showicon", Bool, "0", "CheckBox24", Visual, "Always show system tray icon"},
    {"Options", "saveuserandpass", Bool, "0", "CheckBox30", General,
     "Auto save username and password"},
    {"Options", "trayclose", Bool, "0", "CheckBox31", Visual,
     "Minimize when pressing the window close button"},
    {"Options", "nextaccount", Bool, "0", "CheckBox35", Hidden,
     "Auto jump to the next account when 0 SMSes free"},
    {"Options", "autotextphone", Bool, "1", "CheckBox36", Automation,
     "Auto paste Auto Text name as phonenumber"},
    {"Options", "shownews", Bool, "1", "", Elsewhere, ""},
    {"Options", "getnews", Bool, "1", "CheckBox37", Visual2,
     "Retrieve news when clicking on Show News button"},
    {"Options", "resizeleft", Bool, "0", "CheckBox38", Visual2, "Show News expands only to left"},
    {"Options", "warnfree", Bool, "1", "CheckBox39", Hidden,
     "Warn me when my 3 SMSes are used (MyX only)"},
    {"Options", "warnsplit", Bool, "1", "CheckBox40", Automation,
     "Warn me when a message needs splitting up"},
    {"Options", "signature", Bool, "1", "CheckBox41", Elsewhere, "Signature"},
    {"Options", "escmin", Bool, "1", "CheckBox42", Visual, "Minimize when pressing ESC"},
    // Not shown: it picks the key of every stored password, so it changes only in the file.
    {"Options", "enhsec", Bool, "1", "CheckBox43", Hidden, "Enhanced Security"},
    {"Options", "autoretrysms", Bool, "0", "CheckBox44", Hidden, "Auto retry SMS sending after"},
    // The weather's town and day, indexes into TownList and the forecast's days (the weather
    // folder checks these counts against its own).
    {"Options", "town", Int, "0", "ComboBox3", Elsewhere, "", true, Choices::list(199)},
    {"Options", "daysw", Int, "0", "ComboBox4", Elsewhere, "", true, Choices::list(6)},
    {"Options", "hidewheather", Bool, "0", "CheckBox45", Visual2, "Hide Wheather"},
    {"Options", "activesyncloc", String, "", "Edit17", Network, "WM corvex.exe path or COM port"},
    // Seconds the error box of a failed command-line send waits for an answer before the
    // program ends all the same: whoever started the send may not be there.
    {"Options", "failedsendclose", Int, "60", "", Hidden, ""},
    {"TV", "combobox1", Int, "0", "ComboBox1", Elsewhere, ""},
    {"Network", "swiftlane", Bool, "1", "CheckBox32", Hidden, "Use Halvane Swiftlane", false},
    // The web-SMS portal's base address: scheme, host and optional port.
    {"Network", "zappsite", String, "http://www.zapp.ro", "", Hidden, ""},
    // The exchange-rate source's base address, the national bank's site.
    {"Network", "curssite", String, "http://www.bnr.ro", "", Hidden, ""},
    // The weather forecast site's base address, its domain name as the credit line gives it,
    // and its name as its page titles spell it ("<title>" name " - " starts a page's title).
    {"Network", "weathersite", String, "http://www.accuweather.com", "", Hidden, ""},
    {"Network", "weatherdomain", String, "AccuWeather.com", "", Hidden, ""},
    {"Network", "weathertitle", String, "AccuWeather.com", "", Hidden, ""},
    // The maker's site (news, FAQ, update page, mirror list), its forum's change log, and the
    // maker's public key (base64, Ed25519) that every downloaded update must be signed with.
    {"Network", "makersite", String, "http://www.halvane.ro", "", Hidden, ""},
    {"Network", "forumurl", String, "http://www.halvane.ro/forum/corvex-changelog.htm", "", Hidden,
     ""},
    {"Network", "updatekey", String, "YFYn6AjxRLRVa0KSmSrJaDZ+JgbGuyqKF09yJ3rKInA=", "", Hidden,
     ""},
    // The TV listings portal's base address.
    {"Network", "tvsite", String, "http://www.tvguide.ro", "", Hidden, ""},
    {"Network", "standardmode", Bool, "0", "CheckBox34", Hidden,
     "Use standard communication engine", false},
    {"Network", "basicauth", Bool, "0", "CheckBox33", Network, "Basic authentification"},
    {"Network", "proxyusername", String, "", "Edit8", Network, "Proxy Username"},
    {"Network", "proxypassword", Password, "", "Edit9", Network, "Proxy Password"},
    {"Network", "proxyserver", String, "", "Edit10", Network, "Proxy Server"},
    {"Network", "proxyport", String, "", "Edit13", Network, "Proxy Port"},
    {"Network", "ro", Bool, "1", "CheckBox27", Hidden, "MyX portal: ro host"},
    // The exempt recipients' section is written by their own list, not by SaveSection.
    {"ONU", "onuactive", Bool, "0", "", Hidden, "", true, {}, false},
};

} // namespace SettingsRows

constexpr std::span<const SettingDef> settingsTable() {
    return SettingsRows::rows;
}
