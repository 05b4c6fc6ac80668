/*
 * Draws a TaskEditor as the scheduler dialog and feeds the user's edits back to it. build() lays
 * out four step boxes, a hidden row showing the task's operator, and the store and close buttons.
 * connectEditor() wires each input to the editor's setter and each editor signal to a redraw. The
 * `applying` flag, set while showBoxes() writes the inputs, keeps those writes from returning to
 * the editor as edits. The phone book, accounts and AutoText buttons open ContactsFeature's
 * dialogs, whose picks reach the editor as its PickTarget.
 */
#include "scheduler/widgets/SchedulerDialog.h"

#include "common/ProgramFolder.h"
#include "common/widgets/FocusWidgets.h"
#include "contacts/ContactsFeature.h"
#include "delivery/MessageForm.h"
#include "scheduler/TaskEditor.h"
#include "settings/Options.h"

#include <QDateEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// Each entry gives a control's object name and its English and Romanian texts; the input boxes,
// which show no caption of their own, are marked TextTarget::Name.
constexpr ControlText schedulerCaptions[] = {
    {"TForm10", "Corvex Scheduler", "Corvex Scheduler"},
    {"GroupBox1", "Step 1 - Select date and time", "Pasul 1 - Selectati data si ora"},
    {"GroupBox2", "Step 2 - Select a phone number", "Pasul 2 - Selectati un numar de telefon"},
    {"GroupBox3", "Step 3 - Select an account", "Pasul 3 - Selectati un cont"},
    {"GroupBox4", "Step 4 - Select a file that contains the message",
     "Pasul 4 - Selectati un fisier care contine mesajul"},
    {"Button1", "Phonebook", "Agenda"},
    {"Button2", "Accounts", "Conturi"},
    {"Button3", "Browse", "Locatie"},
    {"Button6", "Auto Text", "Auto Text"},
    {"Button5", "Close", "Inchide"},
    {"DateTimePicker1", "Date", "Data", TextTarget::Name},
    {"DateTimePicker2", "Time", "Ora", TextTarget::Name},
    {"Edit1", "Phone number", "Numarul de telefon", TextTarget::Name},
    {"Edit2", "Account", "Contul", TextTarget::Name},
    {"Edit3", "Message file", "Fisierul cu mesajul", TextTarget::Name},
};
// Button4's caption depends on the editor's mode, so it is kept apart from the fixed captions and
// applied each time the dialog is presented.
constexpr ControlText storeCaptions[] = {{"Button4", "Add", "Adauga"}};
constexpr ControlText modifyCaptions[] = {{"Button4", "Modify", "Modifica"}};

} // namespace

// The widgets are built before connectEditor() uses their pointers, and the first draw then shows
// the editor's state before any signal arrives.
SchedulerDialog::SchedulerDialog(TaskEditor& editor, ContactsFeature& contacts,
                                 const Options& options, QWidget* parent)
    : ContactsDialog("TForm10", options, schedulerCaptions, parent)
    , editor(editor)
    , settings(options) {
    build();
    connectEditor(contacts);
    showBoxes();
    showAvailability();
}

void SchedulerDialog::build() {
    const char* const stepNames[] = {"GroupBox1", "GroupBox2", "GroupBox3", "GroupBox4"};
    auto* layout = new QVBoxLayout(this);
    QHBoxLayout* rows[4];
    // One group box per step, in step order; rows[] holds each box's layout for the controls added
    // below.
    for (int step = 0; step < 4; ++step) {
        steps[step] = named<QGroupBox>(stepNames[step]);
        rows[step] = new QHBoxLayout(steps[step]);
        layout->addWidget(steps[step]);
    }
    date = named<QDateEdit>("DateTimePicker1");
    date->setCalendarPopup(true);
    time = named<QTimeEdit>("DateTimePicker2");
    time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    phone = named<QLineEdit>("Edit1");
    phoneBook = button("Button1");
    account = named<QLineEdit>("Edit2");
    accounts = button("Button2");
    message = named<QPlainTextEdit>("Edit3");
    browse = button("Button3");
    autoText = button("Button6");
    store = button("Button4");
    close = button("Button5");
    // Controls listed by step, in the same order as the group boxes above.
    const QList<QList<QWidget*>> stepControls = {
        {date, time}, {phone, phoneBook}, {account, accounts}, {message}};
    for (int step = 0; step < 4; ++step)
        for (QWidget* control : stepControls[step])
            rows[step]->addWidget(control, control == message || control == phone ? 1 : 0);
    auto* fileButtons = new QVBoxLayout;
    fileButtons->addWidget(browse);
    fileButtons->addWidget(autoText);
    rows[3]->addLayout(fileButtons);

    // The operator goes with the task; it is shown, not offered.
    auto* operatorGroup = named<QGroupBox>("RadioGroup1");
    auto* operatorRow = new QHBoxLayout(operatorGroup);
    // The buttons' order must follow Operator's values, since showBoxes() checks button `index`
    // against static_cast<Operator>(index).
    operators[0] = new QRadioButton(QStringLiteral("Myx"), operatorGroup);
    operators[1] = new QRadioButton(QStringLiteral("Zapp"), operatorGroup);
    for (QRadioButton* choice : operators) {
        choice->setEnabled(false);
        operatorRow->addWidget(choice);
    }
    // The group is built and kept up to date but never shown.
    operatorGroup->hide();
    layout->addWidget(operatorGroup);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(store);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // Fixed size.
    setFixedSize(420, 420);
    // Tab order follows reading order.
    FocusWidgets::followReadingOrder(*this);
}

void SchedulerDialog::connectEditor(ContactsFeature& contacts) {
    // Date and time share one handler, and each passes its own dateTime to the editor.
    const auto takeDateTime = [this](const QDateTime& value) {
        if (!applying) editor.setDateTime(value);
    };
    connect(date, &QDateEdit::dateTimeChanged, this, takeDateTime);
    connect(time, &QTimeEdit::dateTimeChanged, this, takeDateTime);
    connect(phone, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!applying) editor.setPhone(text);
    });
    connect(account, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!applying) editor.setAccountName(text);
    });
    connect(message, &QPlainTextEdit::textChanged, this, [this] {
        if (!applying) editor.setMessage(message->toPlainText());
    });
    connect(phoneBook, &QPushButton::clicked, &contacts, &ContactsFeature::openPhoneBook);
    connect(accounts, &QPushButton::clicked, &contacts, &ContactsFeature::openMyxManager);
    connect(autoText, &QPushButton::clicked, &contacts, &ContactsFeature::openAutoTextForScheduler);
    connect(browse, &QPushButton::clicked, this, &SchedulerDialog::chooseMessageFile);
    // The bool from Button4Click is ignored; a failed check leaves the dialog open because the
    // editor then emits no hideRequested.
    connect(store, &QPushButton::clicked, &editor, &TaskEditor::Button4Click);
    connect(close, &QPushButton::clicked, &editor, &TaskEditor::Button5Click);

    connect(&editor, &TaskEditor::boxesChanged, this, &SchedulerDialog::showBoxes);
    connect(&editor, &TaskEditor::availabilityChanged, this, &SchedulerDialog::showAvailability);
    // Showing and hiding are driven by the editor, so every open and close passes through its
    // mode.
    connect(&editor, &TaskEditor::showRequested, this, &SchedulerDialog::presentForEditor);
    connect(&editor, &TaskEditor::hideRequested, this, &QDialog::hide);
}

// The caption is set before the dialog appears, and the dialog is centred over its parent when
// there is one.
void SchedulerDialog::presentForEditor() {
    showStoreCaption();
    if (parentWidget()) move(parentWidget()->geometry().center() - rect().center());
    present();
}

void SchedulerDialog::chooseMessageFile() {
    // Opens in the program folder, where TVSchedule writes its message files.
    const QString path = QFileDialog::getOpenFileName(this, QString(), ProgramFolder::path());
    // Cancelling gives an empty path and changes nothing. A chosen file goes to the editor, not
    // the box, and the box is filled by the boxesChanged that follows.
    if (!path.isEmpty()) editor.setMessage(QFileInfo(path).absoluteFilePath());
}

// The flag covers every write below, so the change signals these writes raise never call the
// editor's setters.
void SchedulerDialog::showBoxes() {
    applying = true;
    // Date and time are written only when they differ, so a redraw does not disturb an edit in
    // progress.
    if (date->dateTime() != editor.dateTime()) date->setDateTime(editor.dateTime());
    if (time->dateTime() != editor.dateTime()) time->setDateTime(editor.dateTime());
    mirror(phone, editor.phone());
    mirror(account, editor.account());
    mirror(message, editor.message());
    // No button is checked when the editor holds no operator.
    for (int index = 0; index < 2; ++index)
        operators[index]->setChecked(editor.operatorChoice() == static_cast<Operator>(index));
    applying = false;
}

// Step 1's date and time are never disabled here; each later step's controls follow the editor's
// availability flags.
void SchedulerDialog::showAvailability() {
    using Step = TaskEditor::Step;
    phone->setEnabled(editor.isAvailable(Step::Phone));
    phoneBook->setEnabled(editor.isAvailable(Step::Phone));
    for (QWidget* control : {static_cast<QWidget*>(account), static_cast<QWidget*>(accounts)})
        control->setEnabled(editor.isAvailable(Step::Account));
    for (QWidget* control : {static_cast<QWidget*>(message), static_cast<QWidget*>(browse),
                             static_cast<QWidget*>(autoText)})
        control->setEnabled(editor.isAvailable(Step::Message));
    store->setEnabled(editor.isAvailable(Step::Store));
}

// Modify mode shows "Modify"; Add and Closed show "Add".
void SchedulerDialog::showStoreCaption() {
    ControlTextWidgets::apply(
        *this, editor.mode() == TaskEditor::Mode::Modify ? modifyCaptions : storeCaptions,
        interfaceLanguage(settings));
}

// Escape closes through the editor rather than just hiding, so its mode becomes Closed and
// isShown() turns false for later contact picks.
void SchedulerDialog::escapePressed() {
    editor.Button5Click();
}

// The close box closes through the editor in the same way as Escape.
void SchedulerDialog::closeBoxPressed() {
    editor.Button5Click();
}
