#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;
class SettingsExport;

// The About notebook's "Export Settings" page: the instructions, the masked password box
// `Edit14` and the "Export" button `Button45`.
class ExportPage : public QWidget {
    Q_OBJECT
public:
    explicit ExportPage(SettingsExport& settingsExport, QWidget* parent = nullptr);

    static QString instructions();

private:
    QLineEdit* password = nullptr;
    QPushButton* exportButton = nullptr;
};
