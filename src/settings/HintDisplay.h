#pragma once

#include <QString>

// Which controls show their hint when the pointer rests on them. "Enable Hints"
// ("checkbox25") is read once at start: a change takes effect at the next start.
namespace HintDisplay {

// Whether the control named `objectName` shows its hint, given "Enable Hints".
bool shows(const QString& objectName, bool hintsEnabled);

} // namespace HintDisplay
