/*
 * Implements the AutoText snippet list on top of EditableList, which keeps the lines, the two
 * boxes and the Add and Remove state. This class tracks the selected row and sends the value box
 * to the message form or to the scheduler's pick target. Each paste command ends by closing the
 * dialog. Save closes it only when writing the section succeeded.
 */
#include "contacts/AutoText.h"

#include "contacts/HandBack.h"
#include "contacts/PickTarget.h"
#include "contacts/StoredList.h"
#include "delivery/MessageForm.h"
#include "settings/Options.h"

AutoText::AutoText(Options& options, UserPrompt& prompt, HandBack& handBack, MessageForm& form,
                   QObject* parent)
    : EditableList(prompt, section, parent)
    , options(options)
    , handBack(handBack)
    , form(form) {
    setEntries(samples);
}

void AutoText::load(const IniDocument& settings) {
    const QStringList stored = StoredList::read(settings, section);
    // An empty stored section falls back to the two samples, so the list is not empty right after
    // a load.
    setEntries(stored.isEmpty() ? samples : stored);
    setSelected(-1);
}

void AutoText::setSelected(int row) {
    if (selectedRow == row) return;
    selectedRow = row;
    Q_EMIT selectionChanged();
}

void AutoText::Select(int row) {
    if (row < 0 || row >= count()) return;
    setSelected(row);
    editEntry(row);
    setRemoveEnabled(true);
}

void AutoText::DoubleClick(int row) {
    if (row < 0 || row >= count()) return;
    Select(row);
    form.appendToMessage(valueBox());
    Close();
}

void AutoText::Paste() {
    form.appendToMessage(valueBox());
    if (options.flag("autotextphone")) form.setRecipient(nameBox());
    Close();
}

void AutoText::PasteToSch() {
    // Does nothing until openForScheduler has set the flag, and only while HandBack has a target
    // registered.
    if (!openedByScheduler || !handBack.target()) return;
    handBack.target()->setMessage(valueBox());
    Close();
}

void AutoText::New() {
    appendEntry(placeholder);
    // The placeholder becomes the selected entry being edited, so the next Add replaces it instead
    // of appending another line.
    Select(count() - 1);
}

void AutoText::Save() {
    if (saveList()) Close();
}

void AutoText::addFromMessage() {
    New();
    setValueBox(form.message());
    open();
}

void AutoText::openForScheduler() {
    openedByScheduler = true;
    open();
}

void AutoText::entryRemoved(int index) {
    // Keeps the selection on the same entry after later rows move down by one; removing the
    // selected row itself clears the selection.
    if (selectedRow == index)
        setSelected(-1);
    else if (selectedRow > index)
        setSelected(selectedRow - 1);
}
