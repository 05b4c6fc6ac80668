/*
 * Carries the behavior the contacts dialogs share: a modeless window that stays on top and applies
 * its captions from the caption table on each show. Escape and the close box go to the subclass
 * hooks. Helpers create named children and copy logic values into widgets only when they differ.
 */
#include "contacts/widgets/ContactsDialog.h"

#include "settings/Options.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

ContactsDialog::ContactsDialog(const char* objectName, const Options& options,
                               std::span<const ControlText> captions, QWidget* parent)
    : QDialog(parent)
    , options(options)
    , captionTable(captions) {
    setObjectName(QString::fromLatin1(objectName));
    setModal(false);
    setWindowFlag(Qt::WindowStaysOnTopHint);
}

void ContactsDialog::present() {
    // Shown first, then raised and activated, so a dialog that is already open comes to the front
    // too.
    show();
    raise();
    activateWindow();
}

void ContactsDialog::keyPressEvent(QKeyEvent* event) {
    // Only a bare Escape goes to the hook; with modifiers the key falls through to QDialog.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        escapePressed();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The dialog's rules decide what closing does; they hide the dialog when they are done.
void ContactsDialog::closeEvent(QCloseEvent* event) {
    event->ignore();
    closeBoxPressed();
}

void ContactsDialog::showEvent(QShowEvent* event) {
    ControlTextWidgets::apply(*this, captionTable, interfaceLanguage(options));
    QDialog::showEvent(event);
}

QPushButton* ContactsDialog::button(const char* objectName) {
    auto* pushButton = named<QPushButton>(objectName);
    pushButton->setAutoDefault(false);
    return pushButton;
}

void ContactsDialog::mirror(QLineEdit* box, const QString& text) {
    if (box->text() != text) box->setText(text);
}

void ContactsDialog::mirror(QPlainTextEdit* box, const QString& text) {
    if (box->toPlainText() != text) box->setPlainText(text);
}

void ContactsDialog::fillList(QListWidget* list, const QStringList& rows) {
    QStringList shown;
    for (int row = 0; row < list->count(); ++row)
        shown.append(list->item(row)->text());
    // Rebuilding only on a difference keeps the selection and current row when nothing changed,
    // since clear() drops both.
    if (shown == rows) return;
    list->clear();
    list->addItems(rows);
}
