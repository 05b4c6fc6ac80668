#pragma once

class IniDocument;
class Options;
class PasswordCodec;
struct SettingDef;

// Which general settings an imported settings file brings, and how they are applied.
//
// Taken: the check boxes, the language, the active page and the weather choices of "Options"
// (its settings with a check box, radio group, page or combo box control), every setting of
// "Network" that has a control (the proxy and the engine switches), and the window's size and
// position. A missing or unreadable key takes its default, as at start.
//
// Kept as they are: the current accounts, the recipient, the log viewer's date, the TV
// channel, the operator, the device target, and the sections of the lists and the schedule.
// Also kept: "enhsec", which picks the key of every password stored in the local file (taking
// another one would leave those passwords unreadable at the next start), and the site
// addresses, which would send this computer's portal logins wherever the file points.
namespace ImportedOptions {

bool isTaken(const SettingDef& setting);

// Puts the imported values into the options: the taken settings, "shownews", and "top" and
// "left" when the imported "checkbox10" asks for the window position; then the engine
// choice ("standardmode" decides, "swiftlane" is its opposite).
void apply(const IniDocument& imported, const PasswordCodec& codec, Options& options);

} // namespace ImportedOptions
