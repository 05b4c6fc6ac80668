/*
 * Builds the viewer's non-modal, always-on-top window and keeps it in step with a LogViewer. The
 * viewer's signals fill the log text, the count line and the two date pickers, and the pickers
 * write back through setSince and setUntil. Each direction stops when the value already matches,
 * so a change does not loop. Showing the window applies the texts again in the current language
 * and has the viewer reload and recount the log.
 */
#include "delivery/LogViewerDialog.h"

#include "delivery/LogViewer.h"

#include <QDateTimeEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Creates a widget from the given arguments, usually ending with its parent, and sets its object
// name from a Latin-1 string.
template <typename Widget, typename... Arguments>
Widget* named(const char* objectName, Arguments&&... arguments) {
    auto* widget = new Widget(std::forward<Arguments>(arguments)...);
    widget->setObjectName(QString::fromLatin1(objectName));
    return widget;
}

// The platform's short date, with the whole year so the picker never guesses a century.
QDateTimeEdit* datePicker(const char* objectName, QWidget* parent) {
    auto* picker = named<QDateTimeEdit>(objectName, parent);
    QString format = QLocale::system().dateFormat(QLocale::ShortFormat);
    // A short format such as "dd.MM.yy" becomes "dd.MM.yyyy"; one that already has "yyyy" is left
    // alone.
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    picker->setDisplayFormat(format);
    picker->setCalendarPopup(true);
    return picker;
}

void setIfChanged(QDateTimeEdit* picker, const QDateTime& value) {
    // Setting only a different value keeps dateTimeChanged from firing and calling back into the
    // viewer.
    if (picker->dateTime() != value) picker->setDateTime(value);
}

} // namespace

LogViewerDialog::LogViewerDialog(LogViewer& viewer, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
    , viewer(viewer) {
    setObjectName(QStringLiteral("TForm6"));
    setModal(false);
    logText = named<QPlainTextEdit>("Memo1", this);
    logText->setReadOnly(true);
    logText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    countText = named<QLineEdit>("Edit1", this);
    countText->setReadOnly(true);
    sinceLabel = named<QLabel>("Label1", this);
    untilLabel = named<QLabel>("Label2", this);
    sincePicker = datePicker("DateTimePicker1", this);
    untilPicker = datePicker("DateTimePicker2", this);
    closeButton = named<QPushButton>("Button1", this);
    clearButton = named<QPushButton>("Button2", this);
    // Without auto-default, pressing Enter in the dialog presses neither Close nor Clear.
    closeButton->setAutoDefault(false);
    clearButton->setAutoDefault(false);

    auto* layout = new QGridLayout(this);
    layout->addWidget(logText, 0, 0, 1, 4);
    layout->addWidget(sinceLabel, 1, 0);
    layout->addWidget(sincePicker, 1, 1);
    layout->addWidget(untilLabel, 1, 2);
    layout->addWidget(untilPicker, 1, 3);
    layout->addWidget(countText, 2, 0, 1, 4);
    layout->addWidget(clearButton, 3, 2);
    layout->addWidget(closeButton, 3, 3);
    applyTexts();
    // The pickers are filled before they are connected, so this first fill does not call setSince
    // or setUntil.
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

void LogViewerDialog::showViewer() {
    // raise and activateWindow bring forward a window that is already open behind others.
    show();
    raise();
    activateWindow();
}

void LogViewerDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The texts are applied at every showing, so a language changed while the window was hidden
    // takes effect.
    applyTexts();
    // viewer.show emits linesChanged when the log reads and countChanged in any case, and the
    // connections made in the constructor put both into the widgets.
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
}

void LogViewerDialog::showPeriod() {
    setIfChanged(sincePicker, viewer.since());
    setIfChanged(untilPicker, viewer.until());
}
