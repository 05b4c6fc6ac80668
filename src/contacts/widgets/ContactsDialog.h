#pragma once

#include "common/widgets/ControlTextWidgets.h"

#include <QDialog>

#include <span>

class Options;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// What the contacts dialogs share: modeless and on top of other windows, captions in the
// interface language of the moment they are shown, Escape and the close box handed to the
// dialog's own rules, and boxes that mirror their logic without echoing back.
class ContactsDialog : public QDialog {
    Q_OBJECT
public:
    // Shows the dialog in front, its captions in the current language.
    void present();

protected:
    ContactsDialog(const char* objectName, const Options& options,
                   std::span<const ControlText> captions, QWidget* parent);

    virtual void escapePressed() = 0;
    virtual void closeBoxPressed() = 0;

    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

    template <typename Widget> Widget* named(const char* objectName) {
        auto* widget = new Widget(this);
        widget->setObjectName(QString::fromLatin1(objectName));
        return widget;
    }
    // A push button that never acts as the dialog's default button.
    QPushButton* button(const char* objectName);
    // Puts the logic's text into a box unless it already holds it (no edit signal either way).
    static void mirror(QLineEdit* box, const QString& text);
    static void mirror(QPlainTextEdit* box, const QString& text);
    // The list's rows as the logic holds them.
    void fillList(QListWidget* list, const QStringList& rows);

    // Set while the widgets are updated from the logic, so that no change goes back.
    bool applying = false;

private:
    const Options& options;
    std::span<const ControlText> captionTable;
};
