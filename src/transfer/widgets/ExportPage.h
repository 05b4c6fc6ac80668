#pragma once

#include "common/widgets/ControlTextWidgets.h"

#include <QWidget>
#include <span>

class QCheckBox;
class QLineEdit;
class QPushButton;
class SettingsExport;

// The About notebook's "Export Settings" page: the instructions `Label68`, the masked
// password box `Edit14`, the check box `CheckBox46` that chooses the sealed copy, and the
// "Export" button `Button45`.
class ExportPage : public QWidget {
    Q_OBJECT
public:
    explicit ExportPage(SettingsExport& settingsExport, QWidget* parent = nullptr);

    // The page's captions and hints in both languages, for the language switch.
    static std::span<const ControlText> texts();
    static QString instructions(Language language);

private:
    QLineEdit* password = nullptr;
    QCheckBox* sealed = nullptr;
    QPushButton* exportButton = nullptr;
};
