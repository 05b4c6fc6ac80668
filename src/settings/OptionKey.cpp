/*
 * Gives an OptionKey at run time, either from the address of a table row or from a name in any
 * letter case.
 */
#include "settings/OptionKey.h"

#include <QtGlobal>

#include <functional>

OptionKey OptionKey::of(const SettingDef& row) {
    const std::span<const SettingDef> table = settingsTable();
    const std::less<const SettingDef*> before;
    // std::less orders any two pointers, so an address outside the table compares without
    // undefined behaviour.
    if (before(&row, table.data()) || !before(&row, table.data() + table.size()))
        qFatal("OptionKey::of: %s is no row of the settings table", row.key);
    return OptionKey(std::size_t(&row - table.data()), AtRow{});
}

std::optional<OptionKey> OptionKey::find(QStringView name) {
    for (std::size_t row = 0; row < count; ++row)
        if (name.compare(QLatin1String(SettingsRows::rows[row].key), Qt::CaseInsensitive) == 0)
            return OptionKey(row, AtRow{});
    return std::nullopt;
}
