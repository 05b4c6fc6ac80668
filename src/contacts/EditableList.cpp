/*
 * Implements the two-box list editor shared by the phone book and AutoText. The box setters drive
 * the Add button, and editEntry and stopEditing move an entry into and out of the boxes. Add,
 * Remove, setEntries, appendEntries and reorder change the lines and emit entriesChanged.
 * Subclasses adjust the behaviour through mayEnableAdd, nameBoxChanged and entryRemoved.
 */
#include "contacts/EditableList.h"

#include "common/UserPrompt.h"
#include "contacts/StoredList.h"

EditableList::EditableList(UserPrompt& prompt, QString section, QObject* parent)
    : QObject(parent)
    , prompt(prompt)
    , section(std::move(section)) {}

void EditableList::setNameBox(const QString& text) {
    if (name == text) return;
    name = text;
    boxChanged();
    // Subclass hook, reached only when the name really changed.
    nameBoxChanged();
}

void EditableList::setValueBox(const QString& text) {
    if (value == text) return;
    value = text;
    boxChanged();
}

void EditableList::boxChanged() {
    Q_EMIT boxesChanged();
    // This only ever turns Add on: emptying a box afterwards leaves it enabled until Add runs.
    if (!name.isEmpty() && !value.isEmpty() && mayEnableAdd()) setAddEnabled(true);
}

void EditableList::editEntry(int index) {
    // index must be a valid row; it is not checked here.
    const StoredList::Entry entry = StoredList::split(lines[index]);
    setNameBox(entry.name);
    setValueBox(entry.value);
    editing = true;
    edited = index;
}

void EditableList::stopEditing() {
    setNameBox({});
    setValueBox({});
    editing = false;
}

void EditableList::Add() {
    if (name.isEmpty() || value.isEmpty()) {
        prompt.showMessage(StoredList::fillBothBoxes);
        return;
    }
    const QString line = StoredList::join(name, value);
    // When an entry is being edited, its line is overwritten in place and the list length stays
    // the same.
    if (editing)
        lines[edited] = line;
    else
        lines.append(line);
    Q_EMIT entriesChanged();
    stopEditing();
    setRemoveEnabled(false);
    setAddEnabled(false);
}

void EditableList::Remove() {
    if (!editing) return;
    // stopEditing clears the editing flag but keeps edited, so the index is still there for the
    // removal below.
    stopEditing();
    lines.removeAt(edited);
    // Called after the removal, so the subclass sees the shortened list when it adjusts its own
    // indices.
    entryRemoved(edited);
    Q_EMIT entriesChanged();
    setRemoveEnabled(false);
}

void EditableList::setEntries(const QStringList& newLines) {
    // The entry being edited is gone with the old list.
    lines = newLines;
    editing = false;
    edited = -1;
    Q_EMIT entriesChanged();
    setRemoveEnabled(false);
}

void EditableList::appendEntry(const QString& line) {
    appendEntries({line});
}

void EditableList::appendEntries(const QStringList& newLines) {
    if (newLines.isEmpty()) return;
    lines.append(newLines);
    Q_EMIT entriesChanged();
}

void EditableList::reorder(const QList<int>& order) {
    QStringList reordered;
    for (const int old : order)
        reordered.append(lines[old]);
    lines = reordered;
    // edited becomes the new position of its old index. For example, order {2,0,1} with edited 0
    // gives 1.
    if (editing) edited = int(order.indexOf(edited));
    Q_EMIT entriesChanged();
}

void EditableList::setAddEnabled(bool on) {
    if (addOn == on) return;
    addOn = on;
    Q_EMIT buttonsChanged();
}

void EditableList::setRemoveEnabled(bool on) {
    if (removeOn == on) return;
    removeOn = on;
    Q_EMIT buttonsChanged();
}

bool EditableList::saveList() {
    QString error;
    if (StoredList::save(section, lines, &error)) return true;
    prompt.showError(error);
    return false;
}
