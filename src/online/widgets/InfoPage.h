#pragma once

#include <QWidget>

class QHBoxLayout;
class QPlainTextEdit;
class QPushButton;

// A tab of the news panel: a caption, a read-only box that shows a fetched page as plain
// text (markup included, never rendered), and the button that fetches it.
class InfoPage : public QWidget {
    Q_OBJECT
public:
    struct Names {
        const char* page;
        const char* caption;
        const char* captionText; // empty when the language switch sets it
        const char* box;
        const char* button;
    };

    explicit InfoPage(const Names& names, QWidget* parent = nullptr);

    void showText(const QString& text);
    // Puts a control of the feature beside the fetch button.
    void addButton(QWidget* control);
    QPlainTextEdit* box() const { return textBox; }

Q_SIGNALS:
    void fetchPressed();

private:
    QPlainTextEdit* textBox = nullptr;
    QPushButton* fetchButton = nullptr;
    QHBoxLayout* buttons = nullptr;
};
