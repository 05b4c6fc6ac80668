/*
 * Builds the boxes, the list and the Add/Remove buttons shared by the list dialogs and binds them
 * to an EditableList. User edits call its setters and commands, and its signals redraw entries,
 * boxes, buttons and visibility. A subclass adds its own buttons and then calls finish, which lays
 * everything out and draws the first state. Redraws set applying so the widgets' own change
 * signals are not sent back.
 */
#include "contacts/widgets/EditableListDialog.h"

#include "common/widgets/FocusWidgets.h"
#include "contacts/EditableList.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

EditableListDialog::EditableListDialog(EditableList& model, ValueBox valueBox,
                                       const char* objectName, const Options& options,
                                       std::span<const ControlText> captions, QWidget* parent)
    : ContactsDialog(objectName, options, captions, parent)
    , model(model) {
    name = named<QLineEdit>("Edit1");
    // textEdited comes only from the user, so mirror() writing the box never calls the setter.
    connect(name, &QLineEdit::textEdited, &model, &EditableList::setNameBox);
    if (valueBox == ValueBox::Line) {
        valueLine = named<QLineEdit>("Edit2");
        connect(valueLine, &QLineEdit::textEdited, &model, &EditableList::setValueBox);
    } else {
        valueText = named<QPlainTextEdit>("Memo1");
        valueText->setFixedHeight(60);
        // QPlainTextEdit has no user-only edit signal, so textChanged is checked against applying.
        connect(valueText, &QPlainTextEdit::textChanged, this, [this] {
            if (!applying) this->model.setValueBox(valueText->toPlainText());
        });
    }
    entries = named<QListWidget>("ListBox1");
    add = button("Button1");
    remove = button("Button2");
    connect(add, &QPushButton::clicked, &model, &EditableList::Add);
    connect(remove, &QPushButton::clicked, &model, &EditableList::Remove);

    connect(&model, &EditableList::entriesChanged, this, &EditableListDialog::showEntries);
    connect(&model, &EditableList::boxesChanged, this, &EditableListDialog::showBoxes);
    connect(&model, &EditableList::buttonsChanged, this, [this] { showButtons(); });
    connect(&model, &EditableList::showRequested, this, [this] {
        // The buttons are brought up to date before the dialog appears.
        showButtons();
        present();
    });
    connect(&model, &EditableList::hideRequested, this, &QWidget::hide);
}

void EditableListDialog::finish(
    std::initializer_list<std::initializer_list<QPushButton*>> buttonRows) {
    auto* boxes = new QFormLayout;
    boxes->addRow(named<QLabel>("Label1"), name);
    boxes->addRow(named<QLabel>("Label2"),
                  valueLine ? static_cast<QWidget*>(valueLine) : static_cast<QWidget*>(valueText));
    auto* buttons = new QGridLayout;
    int row = 0;
    for (const auto& buttonRow : buttonRows) {
        int column = 0;
        for (QPushButton* pushButton : buttonRow)
            buttons->addWidget(pushButton, row, column++);
        ++row;
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    // Stretch 1 gives the list all the extra height.
    layout->addWidget(entries, 1);
    layout->addLayout(buttons);
    resize(320, 360);
    FocusWidgets::labelFormFields(*boxes);
    FocusWidgets::followReadingOrder(*this);
    // Drawn once here, since the model's signals report only later changes.
    showEntries();
    showBoxes();
    showButtons();
}

void EditableListDialog::showEntries() {
    // applying covers the refill, whose selection signals would otherwise reach handlers such as
    // the phone book's takeSelection; the selection is then drawn again from the model, since a
    // refill drops it.
    applying = true;
    fillList(entries, model.entries());
    applying = false;
    showSelection();
}

void EditableListDialog::showBoxes() {
    applying = true;
    mirror(name, model.nameBox());
    if (valueLine)
        mirror(valueLine, model.valueBox());
    else
        mirror(valueText, model.valueBox());
    applying = false;
}

void EditableListDialog::showButtons() {
    add->setEnabled(model.addEnabled());
    remove->setEnabled(model.removeEnabled());
}
