/*
 * Stores each field of the Messages tab and signals it only when its value changes.
 */
#include "delivery/MessageForm.h"

namespace {

// Stores `value` and emits `signal` only when it changes, so mirrors never echo.
template <typename T, typename Signal>
void update(MessageForm* form, T& field, const T& value, Signal signal) {
    if (field == value) return;
    field = value;
    (form->*signal)(value);
}

} // namespace

void MessageForm::setRecipient(const QString& text) {
    update(this, recipientText, text, &MessageForm::recipientChanged);
}

void MessageForm::setMessage(const QString& text) {
    update(this, messageText, text, &MessageForm::messageChanged);
}

void MessageForm::setOperator(Operator choice) {
    update(this, operatorChoice, choice, &MessageForm::operatorChanged);
}

void MessageForm::setSendAndClose(bool ticked) {
    update(this, sendAndCloseTicked, ticked, &MessageForm::sendAndCloseChanged);
}

void MessageForm::setSendControlsEnabled(bool enabled) {
    update(this, sendControlsOn, enabled, &MessageForm::sendControlsEnabledChanged);
    // The message box follows the send controls on every call, even when they did not change.
    // setMessageBoxEnabled can set it apart afterwards.
    setMessageBoxEnabled(enabled);
}

void MessageForm::setMessageBoxEnabled(bool enabled) {
    update(this, messageBoxOn, enabled, &MessageForm::messageBoxEnabledChanged);
}

void MessageForm::setStopEnabled(bool enabled) {
    update(this, stopOn, enabled, &MessageForm::stopEnabledChanged);
}
