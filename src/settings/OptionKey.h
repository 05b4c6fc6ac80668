#pragma once

#include "settings/SettingsTable.h"

#include <QLatin1String>
#include <QStringView>

#include <cstddef>
#include <optional>

// The key of a general setting: a row of the settings table. OptionKey("checkbox2") is looked
// up while the program is compiled: a name that is not, letter for letter, a key of the table
// does not compile. Code that has a name only at run time (a walk over the table, a name read
// from a file) gets its key from of() or find() and handles a name that is no setting.
class OptionKey {
public:
    static constexpr std::size_t count = std::size(SettingsRows::rows);

    consteval OptionKey(const char* name)
        : m_row(rowOf(name)) {}

    // The key of a row of settingsTable(); the program stops on any other SettingDef.
    static OptionKey of(const SettingDef& row);
    // The key of that name, in any letter case as the settings file matches keys; nothing for
    // a name that is no setting.
    static std::optional<OptionKey> find(QStringView name);

    constexpr std::size_t row() const { return m_row; }
    constexpr const SettingDef& setting() const { return SettingsRows::rows[m_row]; }
    // The key as the table spells it, as Options::changed() names it.
    constexpr QLatin1String name() const { return QLatin1String(setting().key); }

    friend constexpr bool operator==(OptionKey, OptionKey) = default;

private:
    struct AtRow {};
    constexpr OptionKey(std::size_t row, AtRow)
        : m_row(row) {}

    static constexpr bool sameName(const char* a, const char* b) {
        for (; *a && *a == *b; ++a, ++b) {
        }
        return *a == *b;
    }
    static consteval std::size_t rowOf(const char* name) {
        for (std::size_t row = 0; row < count; ++row)
            if (sameName(SettingsRows::rows[row].key, name)) return row;
        noSuchKeyInTheSettingsTable(); // not constexpr: a wrong name stops the compiler here
        return count;
    }
    static void noSuchKeyInTheSettingsTable();

    std::size_t m_row;
};
