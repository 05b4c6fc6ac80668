/*
 * Builds the non-modal reminder dialog over a ReminderForm and keeps the two in step. When the
 * form signals opened, the boxes are filled from the form's settings. Just before OK or the SMS
 * tick is handed to the form, the boxes are copied back into those settings. The form also hides
 * the dialog through closed and unticks SMS through smsCleared. Captions come from a two-language
 * table keyed by object name and are set each time the dialog is shown, so a language change shows
 * at the next opening.
 */
#include "tvguide/widgets/ReminderDialog.h"

#include "common/widgets/FocusWidgets.h"
#include "common/widgets/NamedWidget.h"
#include "tvguide/ReminderForm.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// One caption: a control's object name and its text in the two languages.
struct Caption {
    const char* control;
    TextPair text;
};

// Read by setCaptions through findChild on each name. The line edits have no caption and so no
// entry. An entry whose name matches no child, or matches a child that is not a group box, label
// or button, changes nothing.
const Caption captions[] = {
    {"GroupBox1", TextPair::same(QStringLiteral("General"))},
    {"CheckBox1",
     {QStringLiteral("Do you wish to be notified when this shows starts?"),
      QStringLiteral("Doriti sa fiti anuntat cand aceaste emisiune incepe?")}},
    {"Label4", {QStringLiteral("Display this message:"), QStringLiteral("Afiseaza acest mesaj:")}},
    {"Label1",
     {QStringLiteral("Time when you wish to be notified:"),
      QStringLiteral("Introduceti ora cand doriti sa fiti anuntat:")}},
    {"GroupBox2", {QStringLiteral("Notification Methods"), QStringLiteral("Metode de notificare")}},
    {"RadioButton1",
     {QStringLiteral("A window containing the msg."),
      QStringLiteral("Fereastra care contine mesajul")}},
    {"RadioButton2",
     {QStringLiteral("System tray balloon"), QStringLiteral("Balon deasupra ceasului")}},
    {"Label2", {QStringLiteral("Launch this program:"), QStringLiteral("Lanseaza acest program:")}},
    {"Button1", {QStringLiteral("Browse"), QStringLiteral("Locatie")}},
    {"Label3", {QStringLiteral("Parameters"), QStringLiteral("Parametrii")}},
    {"CheckBox2", {QStringLiteral("SMS notification"), QStringLiteral("Notificare prin SMS")}},
    {"Button3", TextPair::same(QStringLiteral("OK"))},
    {"Button2", {QStringLiteral("Cancel"), QStringLiteral("Anuleaza")}},
};

} // namespace

ReminderDialog::ReminderDialog(ReminderForm& form, std::function<Language()> language,
                               QWidget* parent)
    : QDialog(parent)
    , form(form)
    , language(std::move(language)) {
    // The same name the dialog is registered under in TvUpdateWidgets.
    setObjectName(QStringLiteral("TForm20"));
    setModal(false);
    // The default chooser is the system open-file dialog, with all files offered first. It answers
    // an empty string on cancel, which Button1Click ignores.
    chooseProgram = [this] {
        return QFileDialog::getOpenFileName(
            this, {}, {}, QStringLiteral("All files (*);;Windows programs (*.exe)"));
    };

    // These object names must match the captions table, since setCaptions finds the controls by
    // name, not through these fields.
    general = named<QGroupBox>("GroupBox1");
    remind = named<QCheckBox>("CheckBox1");
    messageLabel = named<QLabel>("Label4");
    message = named<QLineEdit>("Edit4");
    timeLabel = named<QLabel>("Label1");
    time = named<QLineEdit>("Edit1");
    methods = named<QGroupBox>("GroupBox2");
    window = named<QRadioButton>("RadioButton1");
    balloon = named<QRadioButton>("RadioButton2");
    programLabel = named<QLabel>("Label2");
    program = named<QLineEdit>("Edit2");
    browse = named<QPushButton>("Button1");
    parametersLabel = named<QLabel>("Label3");
    parameters = named<QLineEdit>("Edit3");
    sms = named<QCheckBox>("CheckBox2");
    ok = named<QPushButton>("Button3");
    cancel = named<QPushButton>("Button2");
    // As the default button, OK is pressed by Enter in any of the line edits.
    ok->setDefault(true);

    auto* generalLayout = new QGridLayout(general);
    generalLayout->addWidget(remind, 0, 0, 1, 2);
    generalLayout->addWidget(messageLabel, 1, 0);
    generalLayout->addWidget(message, 1, 1);
    generalLayout->addWidget(timeLabel, 2, 0);
    generalLayout->addWidget(time, 2, 1);
    auto* methodsLayout = new QGridLayout(methods);
    methodsLayout->addWidget(window, 0, 0, 1, 3);
    methodsLayout->addWidget(balloon, 1, 0, 1, 3);
    methodsLayout->addWidget(programLabel, 2, 0);
    methodsLayout->addWidget(program, 2, 1);
    methodsLayout->addWidget(browse, 2, 2);
    methodsLayout->addWidget(parametersLabel, 3, 0);
    methodsLayout->addWidget(parameters, 3, 1, 1, 2);
    methodsLayout->addWidget(sms, 4, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(general);
    layout->addWidget(methods);
    layout->addLayout(buttons);
    // The size never changes after construction: the layout's natural height and at least 420
    // pixels wide.
    setFixedSize(sizeHint().expandedTo(QSize(420, 0)));
    messageLabel->setBuddy(message);
    timeLabel->setBuddy(time);
    programLabel->setBuddy(program);
    parametersLabel->setBuddy(parameters);
    // Runs after the buddies are set and after all widgets are in their layouts, so the focus
    // order sees the final positions.
    FocusWidgets::followReadingOrder(*this);

    // The boxes are copied first, so Button3Click sees what the user typed rather than the values
    // from the last fill.
    connect(ok, &QPushButton::clicked, this, [this] {
        takeBoxes();
        this->form.Button3Click();
    });
    // Cancel copies nothing, so the form's settings keep what they held before the dialog opened.
    connect(cancel, &QPushButton::clicked, this, [this] { this->form.Button2Click(); });
    connect(browse, &QPushButton::clicked, this, &ReminderDialog::Button1Click);
    // Only the user's own tick asks for an SMS, not the filling of the boxes.
    connect(sms, &QCheckBox::clicked, this, [this](bool ticked) {
        // The settings are brought up to date before CheckBox2Click, as for OK, so the SMS step
        // sees the current message and time.
        takeBoxes();
        this->form.CheckBox2Click(ticked);
    });
    // Only reaches a dialog that already exists; the first opening is presented from
    // TvUpdateWidgets, right after the dialog is made.
    connect(&form, &ReminderForm::opened, this, &ReminderDialog::present);
    connect(&form, &ReminderForm::closed, this, &QDialog::hide);
    // setChecked does not emit clicked, so this untick does not reach CheckBox2Click again.
    connect(&form, &ReminderForm::smsCleared, this, [this] { sms->setChecked(false); });
}

void ReminderDialog::present() {
    fill();
    // Centres the dialog on the parent's frame. Without a parent, the window system chooses the
    // position.
    if (parentWidget()) move(parentWidget()->geometry().center() - rect().center());
    show();
    // raise brings forward a dialog that was already shown behind other windows.
    raise();
}

void ReminderDialog::showEvent(QShowEvent* event) {
    // Captions are set before the base class shows the dialog, so it never appears with the
    // previous language's texts.
    setCaptions();
    QDialog::showEvent(event);
}

void ReminderDialog::setCaptions() {
    // The language is read once, so every caption in one pass uses the same language.
    const Language shown = language();
    setWindowTitle(ReminderForm::caption.in(shown));
    for (const Caption& caption : captions) {
        QWidget* control = findChild<QWidget*>(QString::fromLatin1(caption.control));
        // Radio buttons and check boxes fall to the QAbstractButton case. Group boxes are not
        // buttons, so they need their own setTitle case.
        if (auto* box = qobject_cast<QGroupBox*>(control))
            box->setTitle(caption.text.in(shown));
        else if (auto* label = qobject_cast<QLabel*>(control))
            label->setText(caption.text.in(shown));
        else if (auto* button = qobject_cast<QAbstractButton*>(control))
            button->setText(caption.text.in(shown));
    }
}

void ReminderDialog::fill() {
    const ShowReminder& settings = form.settings;
    remind->setChecked(settings.schedule);
    message->setText(settings.message);
    time->setText(settings.time);
    (settings.balloon ? balloon : window)->setChecked(true);
    program->setText(settings.program);
    parameters->setText(settings.parameters);
    sms->setChecked(settings.sms);
}

void ReminderDialog::takeBoxes() {
    ShowReminder& settings = form.settings;
    settings.schedule = remind->isChecked();
    settings.message = message->text();
    settings.time = time->text();
    // Only balloon is stored; an unchecked balloon means the window method.
    settings.balloon = balloon->isChecked();
    settings.program = program->text();
    settings.parameters = parameters->text();
    settings.sms = sms->isChecked();
}

void ReminderDialog::Button1Click() {
    const QString chosen = chooseProgram();
    // A cancelled chooser leaves the program box as it was.
    if (!chosen.isEmpty()) program->setText(chosen);
}
