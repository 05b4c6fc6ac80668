#pragma once

#include <QDialog>
#include <optional>

class QLineEdit;

// `TForm26`, "TV Guide - Search": the text to look for in the selected day's listings.
class TvSearchDialog : public QDialog {
    Q_OBJECT
public:
    explicit TvSearchDialog(QWidget* parent = nullptr);

    QString text() const;

    // Asks for a text, modal over `parent`; nothing when cancelled.
    static std::optional<QString> ask(QWidget* parent);

private:
    QLineEdit* edit = nullptr;
};
