/*
 * Builds the AutoText dialog on EditableListDialog with a several-line value box and adds four
 * command buttons bound to AutoText slots. Clicks and double-clicks on the list go to AutoText by
 * row. AutoText's selection comes back through showSelection, and the Paste to Sch button's state
 * comes back through showButtons.
 */
#include "contacts/widgets/AutoTextDialog.h"

#include "contacts/AutoText.h"

#include <QListWidget>
#include <QPushButton>

namespace {

constexpr ControlText autoTextCaptions[] = {
    {"TForm8", "Auto Text", "Auto Text"},
    {"Label1", "Name", "Nume"},
    {"Label2", "AutoText", "AutoText"},
    {"Button1", "Add", "Adauga"},
    {"Button2", "Remove", "Sterge"},
    {"Button3", "New", "Nou"},
    {"Button4", "To Msg", "La Mes."},
    {"Button5", "Save And Exit", "Salveaza"},
    {"Button6", "Paste to Sch", "La Programare"},
    {"ListBox1", "Auto Text entries", "Intrarile Auto Text", TextTarget::Name},
};

} // namespace

AutoTextDialog::AutoTextDialog(AutoText& snippets, const Options& options, QWidget* parent)
    : EditableListDialog(snippets, ValueBox::Text, "TForm8", options, autoTextCaptions, parent)
    , snippets(snippets) {
    // Order matters: made[0] is the New button, and the last entry becomes pasteToScheduler.
    const std::pair<const char*, void (AutoText::*)()> commands[] = {
        {"Button3", &AutoText::New},
        {"Button4", &AutoText::Paste},
        {"Button5", &AutoText::Save},
        {"Button6", &AutoText::PasteToSch},
    };
    QList<QPushButton*> made;
    for (const auto& [objectName, command] : commands) {
        made.append(button(objectName));
        connect(made.last(), &QPushButton::clicked, &snippets, command);
    }
    pasteToScheduler = made.last();
    // Clicks pass the clicked item's row index to AutoText, not the list's own selection.
    connect(entries, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { this->snippets.Select(entries->row(item)); });
    connect(entries, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { this->snippets.DoubleClick(entries->row(item)); });
    connect(&snippets, &AutoText::selectionChanged, this, &AutoTextDialog::showSelection);
    // Two button rows: Add, Remove and New, then To Msg, Save And Exit and Paste to Sch.
    finish({{add, remove, made[0]}, {made[1], made[2], made[3]}});
}

void AutoTextDialog::showSelection() {
    // A negative selection clears the list's selection before the current row is set to that
    // value.
    if (snippets.selected() < 0) entries->clearSelection();
    entries->setCurrentRow(snippets.selected());
}

void AutoTextDialog::showButtons() {
    EditableListDialog::showButtons();
    pasteToScheduler->setEnabled(snippets.pasteToSchedulerEnabled());
}

// Escape saves instead of closing.
void AutoTextDialog::escapePressed() {
    snippets.Save();
}

void AutoTextDialog::closeBoxPressed() {
    snippets.Close();
}
