/*
 * Builds the Messages tab from seven stacked box rows that other features fill through addToRow.
 * The page's own recipient box, message box, Send And Close switch and Send, Stop and Exit buttons
 * are already placed. The controls mirror a MessageForm both ways, each side writing only text
 * that differs, and the buttons become the page's signals. The constructor must finish, with every
 * row made and Send in the Buttons row, before addToRow is called.
 */
#include "delivery/widgets/MessagesPage.h"

#include "common/widgets/NamedWidget.h"
#include "delivery/MessageForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>

namespace {

// Button1, Button12 and CheckBox28 each have a caption entry and a Hint entry.
constexpr ControlText pageTexts[] = {
    {"TabSheet1", "Messages", "Mesaje"},
    {"Label3", "Phone No", "Nr. Telefon"},
    {"Button1", "&Send", "&Trimite"},
    {"Button12", "S&top", "&Stop"},
    {"Button2", "E&xit", "&Iesire"},
    {"CheckBox28", "Send And Close", "Trimite si inchide"},
    {"Button12", "Resets the communication components - takes a short while so please wait",
     "Reseteaza procesul de comunicare - dureaza putin timp deci va rog asteptati",
     TextTarget::Hint},
    {"CheckBox28",
     "If this option is checked then Corvex will automatically close after the "
     "message is sent",
     "Daca aceasta optiune este bifata Corvex se va inchide automat dupa trimiterea mesajului",
     TextTarget::Hint},
    {"Button1", "Hold shift when clicking to send message via scheduler",
     "Tineti apasat pe SHIFT cand apasati click pentru a trimite mesajul prin Programare",
     TextTarget::Hint},
};

} // namespace

// The span refers to the static table, so it stays valid for the whole run.
std::span<const ControlText> MessagesPage::languageTexts() {
    return pageTexts;
}

MessagesPage::MessagesPage(MessageForm& form, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("TabSheet1"));
    recipient = named<QLineEdit>("edit3", this);
    message = named<QPlainTextEdit>("Memo1", this);
    send = named<QPushButton>("Button1", QStringLiteral("&Send"), this);
    stop = named<QPushButton>("Button12", QStringLiteral("S&top"), this);
    exit = named<QPushButton>("Button2", QStringLiteral("E&xit"), this);
    sendAndClose = named<QCheckBox>("CheckBox28", QStringLiteral("Send And Close"), this);

    // Rows are stacked in the order of Row; the message box alone gets stretch factor 1, so it
    // takes the extra height.
    auto* layout = new QVBoxLayout(this);
    for (QBoxLayout*& row : rows)
        row = new QHBoxLayout;
    layout->addLayout(rows[int(Row::Recipient)]);
    layout->addLayout(rows[int(Row::MessageHeader)]);
    layout->addWidget(message, 1);
    layout->addLayout(rows[int(Row::Counters)]);
    layout->addLayout(rows[int(Row::Tools)]);
    // The Account row sits in its own widget so the whole row can be hidden; addToRow parents
    // Account controls to it.
    accountRowWidget = named<QWidget>("AccountRow", this);
    accountRowWidget->setLayout(rows[int(Row::Account)]);
    accountRowWidget->hide();
    layout->addWidget(accountRowWidget);
    layout->addLayout(rows[int(Row::Switches)]);
    layout->addLayout(rows[int(Row::Buttons)]);

    addToRow(Row::Recipient, named<QLabel>("Label3", QStringLiteral("Phone No"), this));
    rows[int(Row::Recipient)]->addWidget(recipient, 1);
    // A ten-digit number typed with hyphens between its groups shows whole, in either
    // language's captions.
    QStyleOptionFrame frame;
    frame.initFrom(recipient);
    frame.lineWidth = recipient->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame);
    const QMargins margins = recipient->textMargins();
    // QLineEdit keeps two pixels free on either side of its text.
    const QSize number(recipient->fontMetrics().horizontalAdvance(QStringLiteral("0722-123-456")) +
                           4 + margins.left() + margins.right(),
                       recipient->fontMetrics().height());
    // The minimum is the sample number's width plus margins, made into a full box width by the
    // style's frame. For example, with a sample of 80 pixels and no margins, the style is given
    // 84.
    recipient->setMinimumWidth(
        recipient->style()->sizeFromContents(QStyle::CT_LineEdit, &frame, number).width());
    addToRow(Row::MessageHeader, named<QLabel>("Label4", QStringLiteral("Message"), this));
    rows[int(Row::MessageHeader)]->addStretch();
    // These rows start with only a stretch, so added controls line up from the left in the order
    // added.
    for (Row row : {Row::Counters, Row::Tools, Row::Switches})
        rows[int(row)]->addStretch();
    addToRow(Row::Switches, sendAndClose);
    rows[int(Row::Buttons)]->addStretch();
    for (QPushButton* button : {send, stop, exit})
        rows[int(Row::Buttons)]->addWidget(button);

    // The labels are found by the names given them above; their mnemonics move focus to the
    // recipient and message boxes.
    findChild<QLabel*>(QStringLiteral("Label3"))->setBuddy(recipient);
    findChild<QLabel*>(QStringLiteral("Label4"))->setBuddy(message);

    connect(send, &QPushButton::clicked, this, [this] {
        if (QApplication::keyboardModifiers() & Qt::ShiftModifier)
            Q_EMIT scheduleSendPressed();
        else
            Q_EMIT sendPressed();
    });
    connect(stop, &QPushButton::clicked, this, &MessagesPage::stopPressed);
    connect(exit, &QPushButton::clicked, this, &MessagesPage::exitPressed);
    bindForm(form);
}

void MessagesPage::addToRow(Row row, QWidget* control) {
    control->setParent(row == Row::Account ? accountRowWidget : this);
    QBoxLayout* layout = rows[int(row)];
    // Rows with a stretch keep it at their end; Buttons keeps Send, Stop and Exit last.
    const bool endsInStretch = row == Row::MessageHeader || row == Row::Counters ||
                               row == Row::Tools || row == Row::Switches;
    // Trace for Buttons, laid out as [stretch, Send, Stop, Exit]: Send is at 1, so a first control
    // goes to 0, and a second, with Send then at 2, goes to 1. Added buttons gather at the left in
    // order while Send, Stop and Exit stay right. std::max turns a missing Send (index -1) into 0.
    const int before = row == Row::Buttons ? layout->indexOf(send) - 1
                       : endsInStretch     ? layout->count() - 1
                                           : layout->count();
    layout->insertWidget(std::max(before, 0), control);
}

void MessagesPage::bindForm(MessageForm& form) {
    // The form's values are copied before the connections exist, so filling the boxes does not
    // write back into the form.
    recipient->setText(form.recipient());
    message->setPlainText(form.message());
    connect(recipient, &QLineEdit::textChanged, &form, &MessageForm::setRecipient);
    // Comparing first ends the echo: a typed character reaches the form, comes back through
    // recipientChanged and finds the box already equal.
    connect(&form, &MessageForm::recipientChanged, recipient, [this](const QString& text) {
        if (recipient->text() != text) recipient->setText(text);
    });
    // QPlainTextEdit's textChanged carries no text, so the whole text is read here.
    connect(message, &QPlainTextEdit::textChanged, &form,
            [this, &form] { form.setMessage(message->toPlainText()); });
    connect(&form, &MessageForm::messageChanged, message, [this](const QString& text) {
        if (message->toPlainText() != text) message->setPlainText(text);
    });
    connect(sendAndClose, &QCheckBox::toggled, &form, &MessageForm::setSendAndClose);
    connect(&form, &MessageForm::sendAndCloseChanged, sendAndClose, &QCheckBox::setChecked);

    const auto enableSendControls = [this](bool enabled) {
        send->setEnabled(enabled);
        recipient->setEnabled(enabled);
    };
    enableSendControls(form.sendControlsEnabled());
    connect(&form, &MessageForm::sendControlsEnabledChanged, this, enableSendControls);
    message->setEnabled(form.messageBoxEnabled());
    connect(&form, &MessageForm::messageBoxEnabledChanged, message, &QWidget::setEnabled);
    stop->setEnabled(form.stopEnabled());
    connect(&form, &MessageForm::stopEnabledChanged, stop, &QWidget::setEnabled);
}
