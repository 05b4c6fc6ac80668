#pragma once

#include <QDialog>

class LogViewer;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The log viewer `TForm6`: the delivery log as plain text, the period pickers, the count
// sentence, Close and Clear Log. Not modal; kept above other windows; Escape closes it.
class LogViewerDialog : public QDialog {
    Q_OBJECT
public:
    explicit LogViewerDialog(LogViewer& viewer, QWidget* parent = nullptr);

    // "View Log": shows the viewer, or brings it to the front when it is already open.
    void showViewer();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void applyTexts();
    void showPeriod();

    LogViewer& viewer;
    QPlainTextEdit* logText = nullptr;
    QLineEdit* countText = nullptr;
    QLabel* sinceLabel = nullptr;
    QLabel* untilLabel = nullptr;
    QDateTimeEdit* sincePicker = nullptr;
    QDateTimeEdit* untilPicker = nullptr;
    QPushButton* closeButton = nullptr;
    QPushButton* clearButton = nullptr;
};
