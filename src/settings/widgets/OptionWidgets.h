#pragma once

class Options;
class QWidget;
struct SettingDef;

namespace OptionWidgets {

// The control that shows a setting: a check box for a switch, a line edit for a text.
// It starts from the current value and keeps the setting and itself in step both ways.
QWidget* create(const SettingDef& setting, Options& options, QWidget* parent);
// Binds an existing check box or line edit to the setting named by its objectName's key.
void bind(QWidget* control, const SettingDef& setting, Options& options);

} // namespace OptionWidgets
