/*
 * Decides whether a control's hint shows, by its object name: a name in switchedHints follows the
 * Enable Hints flag, a name in silentHints never shows, and a name in neither list shows.
 */
#include "settings/HintDisplay.h"

#include <algorithm>
#include <iterator>

namespace {

// The controls whose hints follow "Enable Hints".
constexpr const char* switchedHints[] = {
    "RadioButton1", "RadioButton2", "edit3",      "Button33",   "Button13",   "Button5",
    "Edit7",        "Edit11",       "Edit4",      "Button7",    "Button22",   "Button23",
    "CheckBox1",    "Button1",      "Button12",   "Button2",    "Button6",    "Button25",
    "Button15",     "Button9",      "Button11",   "CheckBox2",  "CheckBox20", "CheckBox7",
    "CheckBox9",    "CheckBox14",   "CheckBox15", "CheckBox8",  "CheckBox13", "CheckBox19",
    "CheckBox22",   "CheckBox10",   "ListBox1",   "Button17",   "Button18",   "CheckBox11",
    "CheckBox6",    "CheckBox21",   "CheckBox17", "CheckBox23", "bug",        "CheckBox12",
    "CheckBox25",   "CheckBox27",
};
// Controls that never show their hint; every other control always does.
constexpr const char* silentHints[] = {"CheckBox26", "CheckBox28"};

// Each name is compared exactly and case-sensitively, one after another.
template <std::size_t count>
bool listed(const char* const (&names)[count], const QString& objectName) {
    return std::any_of(std::begin(names), std::end(names), [objectName](const char* name) {
        return objectName == QLatin1String(name);
    });
}

} // namespace

// switchedHints is checked first, so a name in both lists would follow the flag. For example,
// "CheckBox11" with hints off gives false, "CheckBox26" gives false, and a name in neither list
// gives true.
bool HintDisplay::shows(const QString& objectName, bool hintsEnabled) {
    if (listed(switchedHints, objectName)) return hintsEnabled;
    return !listed(silentHints, objectName);
}
