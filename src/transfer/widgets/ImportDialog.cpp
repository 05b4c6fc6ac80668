/*
 * Builds the modal import dialog as a view over SettingsImport. Each box pushes its edits into the
 * import object, and the buttons call its OK, Cancel and Help. The import's signals set the
 * caption and whether OK is enabled, show the dialog, close it and update the plain-http warning.
 * Escape and the close box go through Cancel too, so the import decides when the dialog closes.
 * The warning is recomputed from the import's address and the interface language, and the dialog
 * grows to fit it.
 */
#include "transfer/widgets/ImportDialog.h"

#include "common/widgets/FocusWidgets.h"
#include "settings/Options.h"
#include "transfer/SettingsImport.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QLabel* label(const QString& text, const char* objectName, QWidget* parent) {
    auto* made = new QLabel(text, parent);
    made->setObjectName(QString::fromLatin1(objectName));
    return made;
}

// Buttons don't become default on focus, so Enter goes to OK (made default below) whichever button
// has the focus.
QPushButton* button(const QString& text, const char* objectName, QWidget* parent) {
    auto* made = new QPushButton(text, parent);
    made->setObjectName(QString::fromLatin1(objectName));
    made->setAutoDefault(false);
    return made;
}

} // namespace

ImportDialog::ImportDialog(SettingsImport& import, const Options& options, QWidget* parent)
    : QDialog(parent)
    , import(import)
    , options(options) {
    setObjectName(QStringLiteral("TForm28"));
    setModal(true);
    // Taken from the import, which shows "Please wait..." when work is already running.
    setWindowTitle(import.caption());

    url = new QLineEdit(import.urlBox(), this);
    url->setObjectName(QStringLiteral("Edit1"));
    password = new QLineEdit(import.passwordBox(), this);
    password->setObjectName(QStringLiteral("Edit2"));
    password->setEchoMode(QLineEdit::Password);
    temporary = new QCheckBox(
        QStringLiteral("Temp. import (when exiting prev. settings are restored)"), this);
    temporary->setObjectName(QStringLiteral("CheckBox1"));
    temporary->setChecked(import.temporaryBox());
    // Stays hidden until showWarning finds some text.
    warning = label(QString(), "LabelPlainHttp", this);
    warning->setWordWrap(true);
    warning->hide();
    QPushButton* help = button(QStringLiteral("?"), "Button3", this);
    ok = button(QStringLiteral("OK"), "Button1", this);
    ok->setDefault(true);
    QPushButton* cancel = button(QStringLiteral("Cancel"), "Button2", this);

    auto* grid = new QGridLayout;
    grid->addWidget(label(QStringLiteral("URL"), "Label1", this), 0, 0);
    grid->addWidget(url, 0, 1);
    grid->addWidget(help, 0, 2);
    grid->addWidget(warning, 1, 1, 1, 2);
    grid->addWidget(label(QStringLiteral("Enter Password"), "Label2", this), 2, 0);
    grid->addWidget(password, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(temporary);
    layout->addLayout(buttons);
    // These labels were made inline without a variable, so they are looked up by name to set their
    // buddies.
    findChild<QLabel*>(QStringLiteral("Label1"))->setBuddy(url);
    findChild<QLabel*>(QStringLiteral("Label2"))->setBuddy(password);
    FocusWidgets::followReadingOrder(*this);
    // Fixed starting width and the layout's height. showWarning may make it taller later.
    resize(420, sizeHint().height());
    // The dialog may be made while a download or an opening runs or after the address was set.
    ok->setEnabled(!import.busy());
    if (!import.urlBox().isEmpty()) showWarning();

    // The boxes are filled before these connections exist, so their starting values are not
    // written back into the import.
    connect(url, &QLineEdit::textChanged, &import, &SettingsImport::setUrlBox);
    connect(password, &QLineEdit::textChanged, &import, &SettingsImport::setPasswordBox);
    connect(temporary, &QCheckBox::toggled, &import, &SettingsImport::setTemporaryBox);
    connect(help, &QPushButton::clicked, &import, &SettingsImport::Help);
    connect(ok, &QPushButton::clicked, &import, &SettingsImport::OK);
    connect(cancel, &QPushButton::clicked, &import, &SettingsImport::Cancel);
    connect(&import, &SettingsImport::captionChanged, this, &QWidget::setWindowTitle);
    // The button is the context object, so this connection ends when the button is destroyed.
    connect(&import, &SettingsImport::busyChanged, ok,
            [this](bool busy) { ok->setEnabled(!busy); });
    connect(&import, &SettingsImport::urlWarningChanged, this, &ImportDialog::showWarning);
    connect(&import, &SettingsImport::showRequested, this, &ImportDialog::present);
    connect(&import, &SettingsImport::closeRequested, this, &QDialog::accept);
    // Only a change of the option named radiogroup1 recomputes the warning; other keys are
    // ignored.
    connect(&options, &Options::changed, this, [this](const QString& key) {
        if (key == OptionKey("radiogroup1").name()) showWarning();
    });
}

void ImportDialog::present() {
    setWindowTitle(import.caption());
    open();
}

void ImportDialog::showWarning() {
    // urlWarning gives an empty pair for https and for no address, so the label then hides.
    const QString text = SettingsImport::urlWarning(import.urlBox()).in(interfaceLanguage(options));
    warning->setText(text);
    warning->setVisible(!text.isEmpty());
    // The dialog grows to show the whole warning at its width.
    layout()->activate();
    const int needed = hasHeightForWidth() ? heightForWidth(width()) : sizeHint().height();
    if (height() < needed) resize(width(), needed);
}

void ImportDialog::reject() {
    import.Cancel();
}

void ImportDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Runs on every showing, so each opening starts in the URL box.
    url->setFocus(); // the first control takes the focus
}
