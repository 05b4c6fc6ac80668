/*
 * Shows a fixed, read-only list of keyboard shortcuts for both interface languages, in a modal
 * dialog with a single OK button. The text box is sized from its own font metrics to hold the
 * widest line and every line, so the list shows whole without wrapping.
 */
#include "settings/widgets/ShortcutsDialog.h"

#include "common/widgets/FocusWidgets.h"
#include "common/widgets/NamedWidget.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The same whatever the interface language: each language's "&" letters of the main buttons.
constexpr const char* shortcutLines[] = {
    "English:",
    "ALT+P - PhoneBook",
    "ALT+N - NoSpaces",
    "ALT+A - Add Spaces",
    "ALT+V - View Log",
    "ALT+S - Send",
    "ALT+T - Stop",
    "ALT+X - Exit",
    "CTRL+A - Select All",
    "",
    "Romanian:",
    "ALT+A - Agenda",
    "ALT+F - FaraSpatii",
    "ALT+C - Cu Spatii",
    "ALT+J - Jurnal",
    "ALT+T - Trimite",
    "ALT+S - Stop",
    "ALT+I - Iesire",
    "CTRL+A - Select All",
};

} // namespace

ShortcutsDialog::ShortcutsDialog(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("TForm7"));
    const QString caption = QStringLiteral("Corvex Shortcuts");
    setWindowTitle(caption);
    auto* group = named<QGroupBox>("GroupBox1", caption, this);
    auto* lines = named<QPlainTextEdit>("Memo1", group);
    lines->setReadOnly(true);
    lines->setAccessibleName(caption);
    QStringList text;
    for (const char* line : shortcutLines)
        text << QString::fromLatin1(line);
    lines->setPlainText(text.join(u'\n'));
    lines->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The box is as large as its lines, so that both languages show without scrolling.
    const QFontMetrics metrics = lines->fontMetrics();
    int widest = 0;
    for (const QString& line : text)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // The margin is counted on both sides: the document margin inside plus the frame around it.
    // For example, margin 4 and frame 1 give 2 × (4 + 1) = 10 pixels.
    const int margins = 2 * (int(lines->document()->documentMargin()) + lines->frameWidth());
    // One line more than the text holds: the box scrolls by whole lines.
    lines->setMinimumSize(widest + margins + metrics.averageCharWidth(),
                          int(text.size() + 1) * metrics.lineSpacing() + margins);
    (new QVBoxLayout(group))->addWidget(lines);
    auto* ok = named<QPushButton>("Button1", QStringLiteral("OK"), this);
    // As the default button, OK takes Enter. QDialog maps Escape to reject, so both keys close the
    // dialog.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    setModal(true);
    // Runs once every widget exists, so the focus order covers the text box and the button.
    FocusWidgets::followReadingOrder(*this);
}
