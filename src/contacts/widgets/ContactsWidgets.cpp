/*
 * Places the contacts widgets into the main window and binds them both ways. Widget signals call
 * ContactsFeature, PhoneBook, AccountManager or CurrentAccounts, and their signals write back into
 * the widgets. Dialogs are registered to be made on their first show request, and the recipient
 * and account rows get their controls added to the messages page. Controls that may act only while
 * sending is possible follow MessageForm::sendControlsEnabledChanged, starting from its current
 * value. An application-wide filter turns the mouse wheel into list steps, and the caption tables
 * join the window's language switch.
 */
#include "contacts/widgets/ContactsWidgets.h"

#include "base/widgets/LanguageWidgets.h"
#include "base/widgets/PageHost.h"
#include "common/widgets/NamedWidget.h"
#include "contacts/AccountManager.h"
#include "contacts/AutoText.h"
#include "contacts/ContactsFeature.h"
#include "contacts/CurrentAccounts.h"
#include "contacts/EditableList.h"
#include "contacts/PhoneBook.h"
#include "contacts/widgets/AccountManagerDialog.h"
#include "contacts/widgets/AutoTextDialog.h"
#include "contacts/widgets/PhoneBookDialog.h"
#include "contacts/widgets/UpDownWidget.h"
#include "delivery/MessageForm.h"
#include "delivery/widgets/MessagesPage.h"
#include "settings/Options.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QWheelEvent>

namespace {

// Captions for the recipient and account rows; the edit3 entry sets a hint instead of a caption.
constexpr ControlText recipientTexts[] = {
    {"Button5", "&PhoneBook", "&Agenda"},
    {"Button33", "Add/Edit", "Adauga/Modifica"},
    {"Label11", "Account", "Cont"},
    {"Button13", "Accounts", "Conturi"},
    {"edit3", "You can use mouse scrollwheel to cycle through the phonebook names",
     "Puteti folosi si rotita de scroll a mouseului pentru a cicla prin agenda", TextTarget::Hint},
};
// Button25 and Button11 each appear twice: once for the caption and once for the hint.
constexpr ControlText accountTexts[] = {
    {"Button6", "Account Manager", "Administrator conturi"},
    {"Button25", "Remember this User", "Retine acest utilizator"},
    {"Button9", "Account Manager", "Administrator conturi"},
    {"Button11", "Remember User and Pass", "Retine utilizator si parola"},
    {"Button25", "Next time you open Corvex it will start with this account",
     "Data viitoare cand se va rula Corvex va porni cu acest cont", TextTarget::Hint},
    {"Button11", "Next time you open Corvex it will start with this account",
     "Data viitoare cand se va rula Corvex va porni cu acest cont", TextTarget::Hint},
};

// The mouse wheel anywhere over the main window steps a list (see MouseWheel); the control
// under the mouse still scrolls as usual.
class WheelStepper : public QObject {
public:
    // Parented to the window, so it is deleted with it.
    WheelStepper(PageHost& window, ContactsFeature& contacts)
        : QObject(&window)
        , window(window)
        , contacts(contacts) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Wheel) return false;
        const auto* widget = qobject_cast<QWidget*>(watched);
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        // Wheels over other top-level windows, such as the dialogs, and turns with no vertical
        // delta are left alone.
        if (!widget || widget->window() != &window || delta == 0) return false;
        // A positive delta, a wheel turned away from the user, steps to the previous entry; the
        // left notebook's current page index tells ContactsFeature which list steps.
        contacts.MouseWheel(window.leftNotebook()->currentIndex(),
                            delta > 0 ? StepDirection::Previous : StepDirection::Next);
        return false;
    }

private:
    PageHost& window;
    ContactsFeature& contacts;
};

// Proposes the rest of a phone-book name or number as the user types in the recipient box.
class RecipientCompleter : public QObject {
public:
    // Parented to the box, so it lives as long as the box.
    RecipientCompleter(QLineEdit* box, const ContactsFeature& contacts)
        : QObject(box)
        , box(box)
        , contacts(contacts) {
        box->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Key release comes after the box has applied the key, so the proposal sees the text as
        // typed.
        if (watched != box || event->type() != QEvent::KeyRelease) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        const int caret = box->cursorPosition();
        if (const auto proposal = contacts.completion().propose(key, box->text(), caret)) {
            box->setText(proposal->text);
            // The caret stays where it was; the proposed rest is selected behind it.
            box->setCursorPosition(int(proposal->text.size()));
            // For a proposal of 10 characters with a selectionLength of 7, the caret is put at 10
            // and moves back to 3, selecting the last 7 characters.
            box->cursorBackward(true, proposal->selectionLength);
        }
        return false;
    }

private:
    QLineEdit* box;
    const ContactsFeature& contacts;
};

void addRecipientControls(PageHost& window, const ContactsWidgets::Parts& parts, PhoneBook& book) {
    MessagesPage* page = window.messagesPage();
    auto* upDown = new UpDownWidget(QStringLiteral("UpDown2"));
    auto* addEdit = named<QPushButton>("Button33", page);
    auto* phoneBook = named<QPushButton>("Button5", page);
    phoneBook->setFlat(true); // the "Phonebook" link
    phoneBook->setCursor(Qt::PointingHandCursor);
    for (QWidget* control : {static_cast<QWidget*>(upDown), static_cast<QWidget*>(addEdit),
                             static_cast<QWidget*>(phoneBook)})
        page->addToRow(MessagesPage::Row::Recipient, control);

    QObject::connect(upDown, &UpDownWidget::clicked, &book, &PhoneBook::UpDown2Click);
    // parts is copied into the lambda; its members are references and a pointer, so the copy still
    // reaches the same objects.
    QObject::connect(addEdit, &QPushButton::clicked, &book,
                     [&book, parts] { book.AddEdit(parts.form.recipient()); });
    QObject::connect(phoneBook, &QPushButton::clicked, &book,
                     [&book, parts] { book.openFor(parts.form.recipient()); });

    // Add/Edit is enabled only while send controls are on and a recipient is typed, and is hidden
    // while the checkbox22 option is set.
    const auto enableAddEdit = [addEdit, parts] {
        addEdit->setEnabled(parts.form.sendControlsEnabled() && !parts.form.recipient().isEmpty());
        addEdit->setVisible(!parts.options.flag("checkbox22"));
    };
    // Run once now, since the signals below report only later changes; each connection is tied to
    // the button and ends with it.
    enableAddEdit();
    QObject::connect(&parts.form, &MessageForm::recipientChanged, addEdit, enableAddEdit);
    QObject::connect(&parts.form, &MessageForm::sendControlsEnabledChanged, addEdit, enableAddEdit);
    QObject::connect(&parts.options, &Options::changed, addEdit, enableAddEdit);
    new RecipientCompleter(page->recipientBox(), *parts.contacts);
}

void addAccountRow(PageHost& window, const ContactsWidgets::Parts& parts) {
    ContactsFeature& contacts = *parts.contacts;
    MessagesPage* page = window.messagesPage();
    auto* label = named<QLabel>("Label11", page);
    auto* account = named<QLineEdit>("Edit12", page);
    account->setReadOnly(true);
    label->setBuddy(account);
    auto* upDown = new UpDownWidget(QStringLiteral("UpDown1"));
    auto* accounts = named<QPushButton>("Button13", page);
    for (QWidget* control : {static_cast<QWidget*>(label), static_cast<QWidget*>(account),
                             static_cast<QWidget*>(upDown), static_cast<QWidget*>(accounts)})
        page->addToRow(MessagesPage::Row::Account, control);

    // Filled now and then again on each shownAccountChanged, whose string goes straight into
    // setText.
    account->setText(contacts.ShowAccount());
    QObject::connect(&contacts, &ContactsFeature::shownAccountChanged, account,
                     &QLineEdit::setText);
    QObject::connect(upDown, &UpDownWidget::clicked, &contacts, &ContactsFeature::UpDown1Click);
    // The Accounts button opens the same manager as Button6.
    QObject::connect(accounts, &QPushButton::clicked, &contacts, &ContactsFeature::openMyxManager);
}

// The current accounts (`Edit1`/`Edit2` MyX, `Edit5`/`Edit6` Zapp) and their commands.
void addAccountGroups(PageHost& window, const ContactsWidgets::Parts& parts) {
    ContactsFeature& contacts = *parts.contacts;
    // Looked up by object name; these controls must already exist in the window, as the results
    // are used directly.
    auto* hidden = window.findChild<QWidget*>(QStringLiteral("HiddenControls"));
    auto* myxUser = window.findChild<QLineEdit*>(QStringLiteral("Edit1"));
    auto* myxPassword = window.findChild<QLineEdit*>(QStringLiteral("Edit2"));
    auto* zappUser = window.findChild<QLineEdit*>(QStringLiteral("Edit5"));
    auto* zappPassword = window.findChild<QLineEdit*>(QStringLiteral("Edit6"));
    // Edit1 and Edit2 are read-only, while Edit5 and Edit6 can be typed in; both password boxes
    // are masked.
    myxUser->setReadOnly(true);
    myxPassword->setReadOnly(true);
    myxPassword->setEchoMode(QLineEdit::Password);
    zappPassword->setEchoMode(QLineEdit::Password);

    // Writes only texts that differ, so a box being typed in keeps its caret when its own edit
    // comes back through CurrentAccounts::changed.
    const auto showAccounts = [=] {
        for (auto [box, text] : {std::pair{myxUser, parts.accounts.myxUser()},
                                 std::pair{myxPassword, parts.accounts.myxPassword()},
                                 std::pair{zappUser, parts.accounts.zappUser()},
                                 std::pair{zappPassword, parts.accounts.zappPassword()}})
            if (box->text() != text) box->setText(text);
    };
    showAccounts();
    // The connection is tied to myxUser, so it ends when that box is destroyed.
    QObject::connect(&parts.accounts, &CurrentAccounts::changed, myxUser, showAccounts);
    // textEdited fires for user edits only, not for setText, so showAccounts does not loop back
    // here; an edit in either box sends both texts.
    for (QLineEdit* box : {zappUser, zappPassword})
        QObject::connect(box, &QLineEdit::textEdited, &parts.accounts,
                         [=] { parts.accounts.setZapp(zappUser->text(), zappPassword->text()); });

    auto* remember = named<QPushButton>("Button25", hidden);
    auto* myxManager = named<QPushButton>("Button6", hidden);
    auto* zappManager = named<QPushButton>("Button9", hidden);
    auto* rememberWithPassword = named<QPushButton>("Button11", hidden);
    QObject::connect(remember, &QPushButton::clicked, &contacts,
                     &ContactsFeature::RememberThisUser);
    QObject::connect(myxManager, &QPushButton::clicked, &contacts,
                     &ContactsFeature::openMyxManager);
    QObject::connect(zappManager, &QPushButton::clicked, &contacts.zappManager(),
                     &AccountManager::open);
    QObject::connect(rememberWithPassword, &QPushButton::clicked, &contacts, [&window, &contacts] {
        // Edit11 is hidden only if it is found, before the user and password are remembered.
        if (auto* freeCount = window.findChild<QWidget*>(QStringLiteral("Edit11")))
            freeCount->hide();
        contacts.RememberUserAndPass();
    });

    // Every control here, the four boxes included, follows the send-controls state.
    const QList<QWidget*> sendControls = {remember, myxManager,  zappManager, rememberWithPassword,
                                          myxUser,  myxPassword, zappUser,    zappPassword};
    const auto enable = [sendControls](bool enabled) {
        for (QWidget* control : sendControls)
            control->setEnabled(enabled);
    };
    enable(parts.form.sendControlsEnabled());
    // The signal's bool is passed straight to enable.
    QObject::connect(&parts.form, &MessageForm::sendControlsEnabledChanged, remember, enable);
}

void disableWhileSending(PageHost& window, const ContactsWidgets::Parts& parts) {
    // Button5 and Button13 are made by addRecipientControls and addAccountRow, so this must run
    // after them.
    for (const char* name : {"Button5", "Button13"}) {
        QWidget* control = window.findChild<QWidget*>(QString::fromLatin1(name));
        control->setEnabled(parts.form.sendControlsEnabled());
        QObject::connect(&parts.form, &MessageForm::sendControlsEnabledChanged, control,
                         &QWidget::setEnabled);
    }
}

// The dialog is made on the first request to show it; made then, it has missed that request
// and shows itself now. Once made, it follows its logic itself.
template <class Dialog, class Model>
void makeOnRequest(PageHost& window, const QString& objectName, Model& model,
                   std::function<Dialog*()> make) {
    // Registered under objectName; dialog<Dialog>() below asks the window for it by the same name.
    window.addDialog(objectName, std::move(make));
    QObject::connect(&model, &Model::showRequested, &window, [&window, objectName] {
        bool made = false;
        auto* dialog = window.dialog<Dialog>(objectName, &made);
        // made reports whether this call built the dialog, and only then is the dialog presented
        // here.
        if (made) dialog->present();
    });
}

void addDialogs(PageHost& window, const ContactsWidgets::Parts& parts) {
    ContactsFeature& contacts = *parts.contacts;
    // Both account managers use AccountManagerDialog, each with its own manager pointer captured
    // in its factory.
    for (const auto& [objectName, manager] :
         {std::pair{QStringLiteral("TForm2"), &contacts.myxManager()},
          std::pair{QStringLiteral("TForm3"), &contacts.zappManager()}})
        makeOnRequest<AccountManagerDialog, AccountManager>(
            window, objectName, *manager, [&window, parts, manager] {
                return new AccountManagerDialog(*manager, parts.options, &window);
            });
    PhoneBook& book = contacts.phoneBook();
    makeOnRequest<PhoneBookDialog, EditableList>(
        window, QStringLiteral("TForm9"), book,
        [&window, parts, &book] { return new PhoneBookDialog(book, parts.options, &window); });
    // The phone book asks for a box's focus just before it asks to be shown.
    QObject::connect(&book, &PhoneBook::focusRequested, &window, [&window](PhoneBook::Box box) {
        bool made = false;
        // A dialog made here missed the focus request, so its box gets focus now; an existing
        // dialog takes the request through its own connection.
        auto* dialog = window.dialog<PhoneBookDialog>(QStringLiteral("TForm9"), &made);
        if (made) dialog->focusBox(box);
    });
    AutoText& snippets = contacts.autoText();
    makeOnRequest<AutoTextDialog, EditableList>(
        window, QStringLiteral("TForm8"), snippets, [&window, parts, &snippets] {
            return new AutoTextDialog(snippets, parts.options, &window);
        });
}

} // namespace

void ContactsWidgets::attach(PageHost& window, const ContactsWidgets::Parts& parts) {
    ContactsFeature& contacts = *parts.contacts;
    // Dialogs are registered first; disableWhileSending comes after the rows that make the
    // controls it looks up.
    addDialogs(window, parts);

    addRecipientControls(window, parts, contacts.phoneBook());
    addAccountRow(window, parts);
    addAccountGroups(window, parts);
    disableWhileSending(window, parts);
    // Filtering on the application sees wheel events for every widget; the filter is owned by the
    // window.
    qApp->installEventFilter(new WheelStepper(window, contacts));

    // Each caption table joins the language switch under its own area.
    window.languages().add(LanguageSwitch::Area::Messages, recipientTexts);
    window.languages().add(LanguageSwitch::Area::Accounts, accountTexts);
}
