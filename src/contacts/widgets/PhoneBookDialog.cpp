/*
 * Builds the phone-book dialog on EditableListDialog with a one-line value box, a multi-row
 * selection, command buttons bound to PhoneBook slots, and an Import button that asks for a CSV
 * file first. The list's selection and current row go to PhoneBook through takeSelection before a
 * click or double-click command. PhoneBook's selection, caret and focus requests come back through
 * showSelection and focusBox.
 */
#include "contacts/widgets/PhoneBookDialog.h"

#include "contacts/PhoneBook.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

constexpr ControlText phoneBookCaptions[] = {
    {"TForm9", "Corvex PhoneBook", "Agenda Corvex"},
    {"Label1", "Name", "Nume"},
    {"Label2", "Phone", "Telefon"},
    {"Button1", "Add", "Adauga"},
    {"Button2", "Remove", "Sterge"},
    {"Button3", "Add New Entry", "Intrare noua"},
    {"Button4", "Sort", "Sorteaza"},
    {"Button5", "To Msg", "La Mes."},
    {"Button6", "Save And Exit", "Salveaza si iesi"},
    {"Button7", "Close", "Inchide"},
    {"Button8", "Import", "Importa"},
    {"Button9", "?", "?"},
    {"ListBox1", "Phone book entries", "Intrarile agendei", TextTarget::Name},
};

} // namespace

PhoneBookDialog::PhoneBookDialog(PhoneBook& book, const Options& options, QWidget* parent)
    : EditableListDialog(book, ValueBox::Line, "TForm9", options, phoneBookCaptions, parent)
    , book(book) {
    entries->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Order matters: the first four become listCommands, made[4] is Close and made[5] is Help.
    const std::pair<const char*, void (PhoneBook::*)()> commands[] = {
        {"Button3", &PhoneBook::AddNewEntry},  {"Button4", &PhoneBook::Sort},
        {"Button5", &PhoneBook::AddToPhoneNo}, {"Button6", &PhoneBook::SaveAndExit},
        {"Button7", &PhoneBook::Close},        {"Button9", &PhoneBook::Help},
    };
    QList<QPushButton*> made;
    for (const auto& [objectName, command] : commands) {
        made.append(button(objectName));
        connect(made.last(), &QPushButton::clicked, &book, command);
    }
    // Add New Entry, Sort, To Msg and Save And Exit are enabled together by listCommandsEnabled.
    listCommands = made.first(4);
    QPushButton* import = button("Button8");
    connect(import, &QPushButton::clicked, this, &PhoneBookDialog::chooseCsvFile);

    connect(entries, &QListWidget::itemSelectionChanged, this, &PhoneBookDialog::takeSelection);
    // Both signals are taken, since moving the current row without changing the selection can emit
    // only currentRowChanged.
    connect(entries, &QListWidget::currentRowChanged, this, &PhoneBookDialog::takeSelection);
    connect(entries, &QListWidget::itemClicked, this, [this] {
        // The selection is sent first so that Select acts on the rows just clicked.
        takeSelection();
        this->book.Select();
    });
    connect(entries, &QListWidget::itemDoubleClicked, this, [this] {
        takeSelection();
        this->book.DoubleClick();
    });
    connect(&book, &PhoneBook::selectionChanged, this, &PhoneBookDialog::showSelection);
    connect(&book, &PhoneBook::focusRequested, this, &PhoneBookDialog::focusBox);
    // Three button rows, with Import between Close and the ? button.
    finish({{add, remove, made[0]}, {made[1], made[2], made[3]}, {made[4], import, made[5]}});
}

// The phone box is found by its object name, because the base class keeps it private.
void PhoneBookDialog::focusBox(PhoneBook::Box box) {
    (box == PhoneBook::Box::Name ? name : findChild<QLineEdit*>(QStringLiteral("Edit2")))
        ->setFocus();
}

void PhoneBookDialog::chooseCsvFile() {
    const QString path =
        QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("*.csv (*.csv)"));
    // A cancelled file dialog gives an empty path, and then nothing is imported.
    if (!path.isEmpty()) book.Import(path);
}

void PhoneBookDialog::takeSelection() {
    // Skipped while showSelection draws the book's selection, so that selection is not sent back.
    if (applying) return;
    QList<int> rows;
    for (const QModelIndex& index : entries->selectionModel()->selectedRows())
        rows.append(index.row());
    // For example, rows 1 and 3 selected with the caret on row 3 send rows 1 and 3 with caret 3.
    book.setSelection(rows, entries->currentRow());
}

// The caret moves without selecting, as in a multi-select list.
void PhoneBookDialog::showSelection() {
    applying = true;
    QItemSelection selection;
    for (const int row : book.selectedRows()) {
        const QModelIndex index = entries->model()->index(row, 0);
        selection.select(index, index);
    }
    QItemSelectionModel* model = entries->selectionModel();
    // ClearAndSelect replaces the whole selection with the book's rows.
    model->select(selection, QItemSelectionModel::ClearAndSelect);
    // NoUpdate moves the current row without touching the selection just set.
    model->setCurrentIndex(entries->model()->index(book.caret(), 0), QItemSelectionModel::NoUpdate);
    applying = false;
}

void PhoneBookDialog::showButtons() {
    EditableListDialog::showButtons();
    for (QPushButton* command : listCommands)
        command->setEnabled(book.listCommandsEnabled());
}

void PhoneBookDialog::escapePressed() {
    book.Close();
}

void PhoneBookDialog::closeBoxPressed() {
    book.Close();
}
