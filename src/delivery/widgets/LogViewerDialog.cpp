/*
 * Shows a LogViewer in a non-modal dialog kept above other windows. Data moves by signals: the
 * viewer pushes its lines, count sentence and period into read-only boxes and the pickers. The
 * pickers send the user's dates back through setSince and setUntil, and the buttons call close or
 * clearLog. Texts are read in the viewer's language at construction and again on each show, after
 * which the viewer is told it is shown.
 */
#include "delivery/widgets/LogViewerDialog.h"

#include "common/widgets/ControlTextWidgets.h"
#include "common/widgets/FocusWidgets.h"
#include "delivery/LogViewer.h"

#include <QDateTimeEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// The boxes that have no caption beside them.
constexpr ControlText fieldNames[] = {
    {"Memo1", "Delivery log", "Jurnalul trimiterilor", TextTarget::Name},
    {"Edit1", "Messages counted", "Mesaje numarate", TextTarget::Name},
};

// The platform's short date, with the whole year so the picker never guesses a century.
QDateTimeEdit* datePicker(QWidget* parent) {
    // Example: a short format of "dd/MM/yy" becomes "dd/MM/yyyy"; one already holding "yyyy" is
    // kept as is.
    auto* picker = new QDateTimeEdit(parent);
    QString format = QLocale::system().dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    picker->setDisplayFormat(format);
    picker->setCalendarPopup(true);
    return picker;
}

// A picker already holding the viewer's value gets no call, and so sends no dateTimeChanged back
// to the viewer.
void setIfChanged(QDateTimeEdit* picker, const QDateTime& value) {
    if (picker->dateTime() != value) picker->setDateTime(value);
}

} // namespace

LogViewerDialog::LogViewerDialog(LogViewer& viewer, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
    , viewer(viewer) {
    setObjectName(QStringLiteral("TForm6"));
    setModal(false);
    logText = new QPlainTextEdit(this);
    logText->setReadOnly(true);
    logText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    countText = new QLineEdit(this);
    countText->setReadOnly(true);
    sinceLabel = new QLabel(this);
    untilLabel = new QLabel(this);
    sincePicker = datePicker(this);
    untilPicker = datePicker(this);
    closeButton = new QPushButton(this);
    clearButton = new QPushButton(this);
    const std::pair<QWidget*, const char*> controlNames[] = {{logText, "Memo1"},
                                                             {countText, "Edit1"},
                                                             {sinceLabel, "Label1"},
                                                             {untilLabel, "Label2"},
                                                             {sincePicker, "DateTimePicker1"},
                                                             {untilPicker, "DateTimePicker2"},
                                                             {closeButton, "Button1"},
                                                             {clearButton, "Button2"}};
    // applyTexts finds the two caption-less boxes through fieldNames by the names "Memo1" and
    // "Edit1" set here.
    for (const auto& [control, name] : controlNames)
        control->setObjectName(QString::fromLatin1(name));
    // In a dialog, push buttons are auto-default by default, so Enter would press one; with this
    // off, Enter presses neither Close nor Clear Log.
    for (QPushButton* button : {closeButton, clearButton})
        button->setAutoDefault(false);

    auto* layout = new QGridLayout(this);
    // Four columns: the log spans the top row, the two date pairs share the next, the count spans
    // the third, and Clear Log and Close sit in the two right columns.
    layout->addWidget(logText, 0, 0, 1, 4);
    layout->addWidget(sinceLabel, 1, 0);
    layout->addWidget(sincePicker, 1, 1);
    layout->addWidget(untilLabel, 1, 2);
    layout->addWidget(untilPicker, 1, 3);
    layout->addWidget(countText, 2, 0, 1, 4);
    layout->addWidget(clearButton, 3, 2);
    layout->addWidget(closeButton, 3, 3);
    resize(420, 360);
    sinceLabel->setBuddy(sincePicker);
    untilLabel->setBuddy(untilPicker);
    FocusWidgets::followReadingOrder(*this);
    applyTexts();
    // Lines and count arrive only through linesChanged and countChanged, connected below.
    showPeriod();

    connect(&viewer, &LogViewer::linesChanged, logText,
            [this](const QStringList& lines) { logText->setPlainText(lines.join(u'\n')); });
    connect(&viewer, &LogViewer::countChanged, countText, &QLineEdit::setText);
    connect(&viewer, &LogViewer::periodChanged, this, &LogViewerDialog::showPeriod);
    connect(sincePicker, &QDateTimeEdit::dateTimeChanged, &viewer, &LogViewer::setSince);
    connect(untilPicker, &QDateTimeEdit::dateTimeChanged, &viewer, &LogViewer::setUntil);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    connect(clearButton, &QPushButton::clicked, &viewer, &LogViewer::clearLog);
}

// show() alone does nothing for a window already visible; raise and activateWindow bring it to the
// front and give it focus.
void LogViewerDialog::showViewer() {
    show();
    raise();
    activateWindow();
}

void LogViewerDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Texts are reapplied on every show, so a language change made while the dialog was hidden
    // appears.
    applyTexts();
    viewer.show();
}

void LogViewerDialog::applyTexts() {
    const LogViewer::Texts& texts = LogViewer::texts();
    const Language language = viewer.language();
    setWindowTitle(texts.caption.in(language));
    sinceLabel->setText(texts.since.in(language));
    untilLabel->setText(texts.until.in(language));
    closeButton->setText(texts.close.in(language));
    clearButton->setText(texts.clearLog.in(language));
    ControlTextWidgets::apply(*this, fieldNames, language);
}

void LogViewerDialog::showPeriod() {
    setIfChanged(sincePicker, viewer.since());
    setIfChanged(untilPicker, viewer.until());
}
