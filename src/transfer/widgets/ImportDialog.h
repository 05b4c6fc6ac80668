#pragma once

#include <QDialog>

class Options;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SettingsImport;

// The settings import dialog `TForm28`, opened modally by Ctrl+O. Its texts are English in
// both interface languages; the plain-http warning follows the language.
class ImportDialog : public QDialog {
    Q_OBJECT
public:
    ImportDialog(SettingsImport& import, const Options& options, QWidget* parent = nullptr);

    // Escape and the close box cancel, as "Cancel" does.
    void reject() override;
    // Opens the dialog, as the import asks.
    void present();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showWarning();

    SettingsImport& import;
    const Options& options;
    QLineEdit* url = nullptr;
    QLineEdit* password = nullptr;
    QCheckBox* temporary = nullptr;
    QLabel* warning = nullptr;
    QPushButton* ok = nullptr;
};
