/*
 * Builds the Messages tab, forwards its button presses as signals and binds its widgets to a
 * MessageForm in both directions. Edits go into the form. The form's changes come back only when
 * they differ from what the widget shows, so a value travels once, and the form's own check on
 * equal values ends any echo.
 */
#include "delivery/MessagesPage.h"

#include "delivery/MessageForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

template <typename Widget, typename... Arguments>
Widget* named(const char* objectName, Arguments&&... arguments) {
    auto* widget = new Widget(std::forward<Arguments>(arguments)...);
    widget->setObjectName(QString::fromLatin1(objectName));
    return widget;
}

} // namespace

MessagesPage::MessagesPage(MessageForm& form, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("TabSheet1"));
    recipient = named<QLineEdit>("edit3", this);
    message = named<QPlainTextEdit>("Memo1", this);
    // The ampersand marks the Alt shortcut letter: Alt+S, Alt+T and Alt+X.
    send = named<QPushButton>("Button1", QStringLiteral("&Send"), this);
    stop = named<QPushButton>("Button12", QStringLiteral("S&top"), this);
    exit = named<QPushButton>("Button2", QStringLiteral("E&xit"), this);
    sendAndClose = named<QCheckBox>("CheckBox28", QStringLiteral("Send And Close"), this);

    auto* layout = new QGridLayout(this);
    layout->addWidget(named<QLabel>("Label3", QStringLiteral("Phone No"), this), 0, 0);
    layout->addWidget(recipient, 0, 1);
    layout->addWidget(named<QLabel>("Label4", QStringLiteral("Message"), this), 1, 0, Qt::AlignTop);
    layout->addWidget(message, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(sendAndClose);
    buttons->addStretch();
    for (QPushButton* button : {send, stop, exit})
        buttons->addWidget(button);
    layout->addLayout(buttons, 2, 0, 1, 2);

    connect(send, &QPushButton::clicked, this, [this] {
        // The modifier held when the click is handled decides which signal goes out.
        if (QApplication::keyboardModifiers() & Qt::ShiftModifier)
            Q_EMIT scheduleSendPressed();
        else
            Q_EMIT sendPressed();
    });
    connect(stop, &QPushButton::clicked, this, &MessagesPage::stopPressed);
    connect(exit, &QPushButton::clicked, this, &MessagesPage::exitPressed);
    bindForm(form);
}

void MessagesPage::bindForm(MessageForm& form) {
    // The widgets take the form's values before any connection exists, so this first fill is not
    // written back.
    recipient->setText(form.recipient());
    message->setPlainText(form.message());
    connect(recipient, &QLineEdit::textChanged, &form, &MessageForm::setRecipient);
    connect(&form, &MessageForm::recipientChanged, recipient, [this](const QString& text) {
        if (recipient->text() != text) recipient->setText(text);
    });
    // textChanged carries no text, so the box's whole text is read and handed to the form.
    connect(message, &QPlainTextEdit::textChanged, &form,
            [this, &form] { form.setMessage(message->toPlainText()); });
    connect(&form, &MessageForm::messageChanged, message, [this](const QString& text) {
        // Equal text is not set again, because setPlainText would also clear the box's undo
        // history.
        if (message->toPlainText() != text) message->setPlainText(text);
    });
    connect(sendAndClose, &QCheckBox::toggled, &form, &MessageForm::setSendAndClose);
    // setChecked emits toggled only when the state changes, so the box and the form do not loop.
    connect(&form, &MessageForm::sendAndCloseChanged, sendAndClose, &QCheckBox::setChecked);

    // On this page the send controls' state drives the Send button and the recipient box; the
    // message box follows messageBoxEnabled.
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
