/*
 * Builds the phone book window and keeps it in step with a PhoneBook both ways: widget signals
 * call the book's commands and setters, and the book's change signals redraw the list, selection,
 * boxes and buttons. The applying flag is set while the dialog itself changes the list widget, so
 * those changes are not read back into the book as the user's selection. Escape and the close box
 * go through PhoneBook::Close like the Close button.
 */
#include "contacts/PhoneBookDialog.h"

#include "contacts/PhoneBook.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr ContactsDialog::Caption phoneBookCaptions[] = {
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
};

} // namespace

// Each show runs once here so the window starts with the book's current state.
PhoneBookDialog::PhoneBookDialog(PhoneBook& book, const Options& options, QWidget* parent)
    : ContactsDialog("TForm9", options, phoneBookCaptions, parent)
    , book(book) {
    build();
    connectBook();
    showEntries();
    showBoxes();
    showButtons();
}

void PhoneBookDialog::build() {
    name = named<QLineEdit>("Edit1");
    phone = named<QLineEdit>("Edit2");
    entries = named<QListWidget>("ListBox1");
    // Several rows may be selected at once, which AddToPhoneNo joins.
    entries->setSelectionMode(QAbstractItemView::ExtendedSelection);
    add = button("Button1");
    remove = button("Button2");
    addNew = button("Button3");
    sort = button("Button4");
    addToPhone = button("Button5");
    saveAndExit = button("Button6");
    close = button("Button7");
    import = button("Button8");
    help = button("Button9");

    auto* boxes = new QFormLayout;
    boxes->addRow(named<QLabel>("Label1"), name);
    boxes->addRow(named<QLabel>("Label2"), phone);
    auto* buttons = new QGridLayout;
    // Three rows of three buttons, in caption order Button1 to Button9.
    QPushButton* const grid[][3] = {
        {add, remove, addNew}, {sort, addToPhone, saveAndExit}, {close, import, help}};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            buttons->addWidget(grid[row][column], row, column);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    // Only the list grows when the window is resized.
    layout->addWidget(entries, 1);
    layout->addLayout(buttons);
    resize(320, 380);
}

void PhoneBookDialog::connectBook() {
    connect(name, &QLineEdit::textEdited, &book, &PhoneBook::setNameBox);
    connect(phone, &QLineEdit::textEdited, &book, &PhoneBook::setValueBox);
    // Both signals are needed: moving the caret alone changes the current row without changing the
    // selection.
    connect(entries, &QListWidget::itemSelectionChanged, this, &PhoneBookDialog::takeSelection);
    connect(entries, &QListWidget::currentRowChanged, this, &PhoneBookDialog::takeSelection);
    connect(entries, &QListWidget::itemClicked, this, [this] {
        // The click's selection reaches the book before Select looks at it.
        takeSelection();
        book.Select();
    });
    connect(entries, &QListWidget::itemDoubleClicked, this, [this] {
        takeSelection();
        book.DoubleClick();
    });
    const std::pair<QPushButton*, void (PhoneBook::*)()> commands[] = {
        {add, &PhoneBook::Add},
        {remove, &PhoneBook::Remove},
        {addNew, &PhoneBook::AddNewEntry},
        {sort, &PhoneBook::Sort},
        {addToPhone, &PhoneBook::AddToPhoneNo},
        {saveAndExit, &PhoneBook::SaveAndExit},
        {close, &PhoneBook::Close},
        {help, &PhoneBook::Help},
    };
    for (const auto& [pushButton, command] : commands)
        connect(pushButton, &QPushButton::clicked, &book, command);
    // Import goes through the dialog, which asks for the file first.
    connect(import, &QPushButton::clicked, this, &PhoneBookDialog::chooseCsvFile);

    connect(&book, &PhoneBook::entriesChanged, this, &PhoneBookDialog::showEntries);
    connect(&book, &PhoneBook::selectionChanged, this, &PhoneBookDialog::showSelection);
    connect(&book, &PhoneBook::boxesChanged, this, &PhoneBookDialog::showBoxes);
    connect(&book, &PhoneBook::buttonsChanged, this, &PhoneBookDialog::showButtons);
    connect(&book, &PhoneBook::showRequested, this, &ContactsDialog::present);
    connect(&book, &PhoneBook::hideRequested, this, &QWidget::hide);
    connect(&book, &PhoneBook::focusRequested, this, [this](PhoneBook::Box box) {
        (box == PhoneBook::Box::Name ? name : phone)->setFocus();
    });
}

void PhoneBookDialog::chooseCsvFile() {
    const QString path =
        QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("*.csv (*.csv)"));
    // An empty path means the file dialog was cancelled.
    if (!path.isEmpty()) book.Import(path);
}

void PhoneBookDialog::takeSelection() {
    // Selection changes made by showEntries or showSelection are not the user's and are not sent
    // back.
    if (applying) return;
    QList<int> rows;
    for (const QModelIndex& index : entries->selectionModel()->selectedRows())
        rows.append(index.row());
    // currentRow is -1 when the list has no current item.
    book.setSelection(rows, entries->currentRow());
}

void PhoneBookDialog::showEntries() {
    applying = true;
    fillList(entries, book.entries());
    applying = false;
    // The book's selection is applied again after the refill.
    showSelection();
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
    // ClearAndSelect replaces the widget's selection with exactly the book's rows.
    model->select(selection, QItemSelectionModel::ClearAndSelect);
    // NoUpdate moves the caret without selecting its row; a caret of -1 yields an invalid index,
    // leaving no current item.
    model->setCurrentIndex(entries->model()->index(book.caret(), 0), QItemSelectionModel::NoUpdate);
    applying = false;
}

void PhoneBookDialog::showBoxes() {
    mirror(name, book.nameBox());
    mirror(phone, book.valueBox());
}

void PhoneBookDialog::showButtons() {
    add->setEnabled(book.addEnabled());
    remove->setEnabled(book.removeEnabled());
    // These four follow imported settings alone; Add and Remove have their own states.
    for (QPushButton* command : {addNew, sort, addToPhone, saveAndExit})
        command->setEnabled(book.listCommandsEnabled());
}

void PhoneBookDialog::escapePressed() {
    book.Close();
}

void PhoneBookDialog::closeBoxPressed() {
    book.Close();
}
