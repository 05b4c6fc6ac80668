#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

// "Security Info": explains the "Enhanced Security" setting. Opened modally by the "?"
// button beside that setting; the OK button closes it.
class SecurityInfoDialog : public QDialog {
    Q_OBJECT
public:
    explicit SecurityInfoDialog(QWidget* parent = nullptr);

    QPlainTextEdit* textBox() const { return m_text; }
    QPushButton* okButton() const { return m_ok; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPlainTextEdit* m_text = nullptr;
    QPushButton* m_ok = nullptr;
};

using TForm27 = SecurityInfoDialog;
