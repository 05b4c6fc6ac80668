/*
 * Shows one AccountManager, MyX or Zapp, as a window with user name, password and, where the rules
 * ask for it, signature boxes above the account list. Widget signals call the manager's setters
 * and commands, and the manager's change signals redraw the list, selection, boxes and buttons.
 * The rules also decide whether there is a Close button and whether entries can be dragged to a
 * new place. The applying flag keeps signature text written by showBoxes from being sent back to
 * the manager as an edit.
 */
#include "contacts/widgets/AccountManagerDialog.h"

#include "common/widgets/FocusWidgets.h"
#include "contacts/AccountManager.h"
#include "delivery/MessageForm.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Only this table has captions for "Label3" and "Button5".
constexpr ControlText myxCaptions[] = {
    {"TForm2", "MyX Account Manager", "Administrator conturi MyX"},
    {"Label1", "Username", "Utilizator"},
    {"Label2", "Password", "Parola"},
    {"Label3", "Signature", "Semnatura"},
    {"Button1", "Add", "Adauga"},
    {"Button2", "Remove", "Sterge"},
    {"Button3", "Add New Entry", "Intrare noua"},
    {"Button4", "Save And Exit", "Salveaza si iesi"},
    {"Button5", "Close", "Inchide"},
    {"ListBox1", "Accounts", "Conturi", TextTarget::Name},
};
constexpr ControlText zappCaptions[] = {
    {"TForm3", "Zapp Account Manager", "Administrator conturi Zapp"},
    {"Label1", "Username", "Utilizator"},
    {"Label2", "Password", "Parola"},
    {"Button1", "Add", "Adauga"},
    {"Button2", "Remove", "Sterge"},
    {"Button3", "Add New Entry", "Intrare noua"},
    {"Button4", "Save And Exit", "Salveaza si iesi"},
    {"ListBox1", "Accounts", "Conturi", TextTarget::Name},
};

} // namespace

AccountManagerDialog::AccountManagerDialog(AccountManager& manager, const Options& options,
                                           QWidget* parent)
    : ContactsDialog(manager.account() == Operator::MyX ? "TForm2" : "TForm3", options,
                     manager.account() == Operator::MyX
                         ? std::span<const ControlText>(myxCaptions)
                         : std::span<const ControlText>(zappCaptions),
                     parent)
    , manager(manager) {
    build();
    connectManager();
    showEntries();
    showBoxes();
    showButtons();
}

void AccountManagerDialog::build() {
    const AccountManager::Rules& rules = manager.rules();
    userName = named<QLineEdit>("Edit1");
    password = named<QLineEdit>("Edit2");
    // The password is shown masked.
    password->setEchoMode(QLineEdit::Password);
    names = named<QListWidget>("ListBox1");
    add = button("Button1");
    remove = button("Button2");
    addNew = button("Button3");
    save = button("Button4");

    auto* boxes = new QFormLayout;
    boxes->addRow(named<QLabel>("Label1"), userName);
    boxes->addRow(named<QLabel>("Label2"), password);
    // The signature box exists only under this rule, so signature stays null otherwise and each
    // later use checks it.
    if (rules.signature) {
        signature = named<QPlainTextEdit>("Memo1");
        signature->setFixedHeight(48);
        boxes->addRow(named<QLabel>("Label3"), signature);
    }
    auto* buttons = new QVBoxLayout;
    for (QPushButton* pushButton : {add, remove, addNew, save})
        buttons->addWidget(pushButton);
    if (rules.closeButton) {
        // Close is created and connected only under its rule; without it the dialog still closes
        // through Escape and the close box.
        QPushButton* close = button("Button5");
        buttons->addWidget(close);
        connect(close, &QPushButton::clicked, &manager, &AccountManager::Close);
    }
    buttons->addStretch();
    auto* body = new QHBoxLayout;
    body->addWidget(names, 1);
    body->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    layout->addLayout(body, 1);
    // Mouse presses and releases on the list's viewport are watched only when reordering by drag
    // is allowed.
    if (rules.dragToReorder) names->viewport()->installEventFilter(this);
    resize(340, 300);
    FocusWidgets::labelFormFields(*boxes);
    FocusWidgets::followReadingOrder(*this);
}

void AccountManagerDialog::connectManager() {
    connect(userName, &QLineEdit::textEdited, &manager, &AccountManager::setUserNameBox);
    connect(password, &QLineEdit::textEdited, &manager, &AccountManager::setPasswordBox);
    if (signature)
        connect(signature, &QPlainTextEdit::textChanged, this, [this] {
            if (!applying) manager.setSignatureBox(signature->toPlainText());
        });
    connect(names, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { manager.Select(names->row(item)); });
    connect(names, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { manager.DoubleClick(names->row(item)); });
    connect(add, &QPushButton::clicked, &manager, &AccountManager::Add);
    connect(remove, &QPushButton::clicked, &manager, &AccountManager::Remove);
    connect(addNew, &QPushButton::clicked, &manager, &AccountManager::AddNewEntry);
    connect(save, &QPushButton::clicked, &manager, &AccountManager::Save);

    connect(&manager, &AccountManager::entriesChanged, this, &AccountManagerDialog::showEntries);
    connect(&manager, &AccountManager::selectionChanged, this,
            &AccountManagerDialog::showSelection);
    connect(&manager, &AccountManager::boxesChanged, this, &AccountManagerDialog::showBoxes);
    connect(&manager, &AccountManager::buttonsChanged, this, &AccountManagerDialog::showButtons);
    connect(&manager, &AccountManager::showRequested, this, &ContactsDialog::present);
    connect(&manager, &AccountManager::hideRequested, this, &QWidget::hide);
}

void AccountManagerDialog::showEntries() {
    fillList(names, manager.names());
    showSelection();
}

void AccountManagerDialog::showSelection() {
    // A selection of -1 clears the highlight, then setCurrentRow(-1) drops the current item as
    // well.
    if (manager.selected() < 0) names->clearSelection();
    names->setCurrentRow(manager.selected());
}

void AccountManagerDialog::showBoxes() {
    // textEdited fires only for user edits, so of the three boxes only the signature box needs
    // this flag.
    applying = true;
    mirror(userName, manager.userNameBox());
    mirror(password, manager.passwordBox());
    if (signature) mirror(signature, manager.signatureBox());
    applying = false;
}

void AccountManagerDialog::showButtons() {
    add->setEnabled(manager.addEnabled());
    remove->setEnabled(manager.removeEnabled());
    addNew->setEnabled(manager.addNewEnabled());
    save->setEnabled(manager.saveEnabled());
}

void AccountManagerDialog::escapePressed() {
    // Escape goes to the manager's own handler, while the close box always means Close.
    manager.escapePressed();
}

void AccountManagerDialog::closeBoxPressed() {
    manager.Close();
}

// Drag to reorder: the entry pressed moves to the entry the mouse is released over.
bool AccountManagerDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == names->viewport() && event->type() == QEvent::MouseButtonPress) {
        // A press over empty space gives row -1, which cancels the drag.
        pressedRow = names->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()).row();
    } else if (watched == names->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const int releasedRow =
            names->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()).row();
        // Example: press on row 0, release on row 2 calls moveEntry(0, 2); releasing on the
        // pressed row or below the last entry moves nothing.
        if (pressedRow >= 0 && releasedRow >= 0 && releasedRow != pressedRow)
            manager.moveEntry(pressedRow, releasedRow);
        pressedRow = -1;
    }
    // The events are passed on to ContactsDialog::eventFilter rather than consumed here.
    return ContactsDialog::eventFilter(watched, event);
}
