/*
 * Builds the AutoText dialog's widgets and wires them both ways to an AutoText model. User edits,
 * clicks and button presses are forwarded to the model's commands. The model's change signals
 * redraw the list, the two boxes and the button states. Widgets are created by their form names so
 * that ContactsDialog can give them the caption texts of the table below. Escape saves, and the
 * close box closes without saving.
 */
#include "contacts/AutoTextDialog.h"

#include "contacts/AutoText.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Each row pairs a widget name with two caption texts; the table is handed to ContactsDialog
// together with the form name.
constexpr ContactsDialog::Caption autoTextCaptions[] = {
    {"TForm8", "Auto Text", "Auto Text"},
    {"Label1", "Name", "Nume"},
    {"Label2", "AutoText", "AutoText"},
    {"Button1", "Add", "Adauga"},
    {"Button2", "Remove", "Sterge"},
    {"Button3", "New", "Nou"},
    {"Button4", "To Msg", "La Mes."},
    {"Button5", "Save And Exit", "Salveaza"},
    {"Button6", "Paste to Sch", "La Programare"},
};

} // namespace

AutoTextDialog::AutoTextDialog(AutoText& snippets, const Options& options, QWidget* parent)
    : ContactsDialog("TForm8", options, autoTextCaptions, parent)
    , snippets(snippets) {
    // The widgets must exist before they are connected, and the show calls come last so the dialog
    // starts from the model's current state.
    build();
    connectSnippets();
    showEntries();
    showBoxes();
    showButtons();
}

void AutoTextDialog::build() {
    name = named<QLineEdit>("Edit1");
    text = named<QPlainTextEdit>("Memo1");
    text->setFixedHeight(60);
    entries = named<QListWidget>("ListBox1");
    add = button("Button1");
    remove = button("Button2");
    newEntry = button("Button3");
    paste = button("Button4");
    save = button("Button5");
    pasteToScheduler = button("Button6");

    auto* boxes = new QFormLayout;
    boxes->addRow(named<QLabel>("Label1"), name);
    boxes->addRow(named<QLabel>("Label2"), text);
    auto* buttons = new QGridLayout;
    // Two rows of three buttons, placed by their position in this array.
    QPushButton* const grid[][3] = {{add, remove, newEntry}, {paste, save, pasteToScheduler}};
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column)
            buttons->addWidget(grid[row][column], row, column);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    // Stretch factor 1 gives all extra height to the list when the dialog is resized.
    layout->addWidget(entries, 1);
    layout->addLayout(buttons);
    resize(320, 340);
}

void AutoTextDialog::connectSnippets() {
    // textEdited fires only on user typing, so mirroring the model into this box cannot loop back
    // into setNameBox.
    connect(name, &QLineEdit::textEdited, &snippets, &AutoText::setNameBox);
    // textChanged also fires when showBoxes mirrors the model. The applying flag keeps that
    // programmatic change from being sent back to the model as a user edit.
    connect(text, &QPlainTextEdit::textChanged, this, [this] {
        if (!applying) snippets.setValueBox(text->toPlainText());
    });
    connect(entries, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { snippets.Select(entries->row(item)); });
    connect(entries, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { snippets.DoubleClick(entries->row(item)); });
    const std::pair<QPushButton*, void (AutoText::*)()> commands[] = {
        {add, &AutoText::Add},      {remove, &AutoText::Remove},
        {newEntry, &AutoText::New}, {paste, &AutoText::Paste},
        {save, &AutoText::Save},    {pasteToScheduler, &AutoText::PasteToSch},
    };
    for (const auto& [pushButton, command] : commands)
        connect(pushButton, &QPushButton::clicked, &snippets, command);

    connect(&snippets, &AutoText::entriesChanged, this, &AutoTextDialog::showEntries);
    connect(&snippets, &AutoText::selectionChanged, this, [this] {
        // With no selection in the model, the highlight is cleared before the current row follows
        // the model.
        if (snippets.selected() < 0) entries->clearSelection();
        entries->setCurrentRow(snippets.selected());
    });
    connect(&snippets, &AutoText::boxesChanged, this, &AutoTextDialog::showBoxes);
    connect(&snippets, &AutoText::buttonsChanged, this, &AutoTextDialog::showButtons);
    connect(&snippets, &AutoText::showRequested, this, [this] {
        // Buttons are refreshed before showing because openForScheduler changes the Paste to Sch
        // state without emitting buttonsChanged.
        showButtons();
        present();
    });
    connect(&snippets, &AutoText::hideRequested, this, &QWidget::hide);
}

void AutoTextDialog::showEntries() {
    fillList(entries, snippets.entries());
    // The current row is set again after the list is refilled.
    entries->setCurrentRow(snippets.selected());
}

void AutoTextDialog::showBoxes() {
    applying = true;
    mirror(name, snippets.nameBox());
    mirror(text, snippets.valueBox());
    applying = false;
}

void AutoTextDialog::showButtons() {
    add->setEnabled(snippets.addEnabled());
    remove->setEnabled(snippets.removeEnabled());
    pasteToScheduler->setEnabled(snippets.pasteToSchedulerEnabled());
}

void AutoTextDialog::escapePressed() {
    snippets.Save();
}

void AutoTextDialog::closeBoxPressed() {
    snippets.Close();
}
