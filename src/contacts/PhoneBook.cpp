/*
 * Keeps the phone book's selection and caret beside the entry list of EditableList and turns the
 * dialog's commands into edits, saves and hand-offs of a name or phone. Selection rows are kept
 * sorted and are shifted by entryRemoved, and each change the list widget must show is announced
 * through selectionChanged, focusRequested, showRequested or hideRequested. Picked numbers go
 * through HandBack, so the scheduler's phone box takes them while it is shown and the recipient
 * box otherwise. Saving is skipped while imported settings are in force.
 */
#include "contacts/PhoneBook.h"

#include "common/TextCodec.h"
#include "common/UserPrompt.h"
#include "contacts/HandBack.h"
#include "contacts/PickTarget.h"
#include "delivery/MessageForm.h"
#include "settings/Options.h"

#include <QCollator>
#include <QFile>

#include <algorithm>
#include <numeric>

namespace {

const QString helpText = QStringLiteral(
    "Use Outlook Express File - Export - Adress Boook - Text File (CSV) function. You must "
    "check only one field for the name and one field for the phone no (ex: nick and mobile).");

// A line of an address-book export: the name before the first ";", the phone after it.
// "name;phone" -> the stored entry; a line without ";" is a phone with no name.
QString entryFromCsv(QStringView line) {
    // Example: "Ann;0722" gives "Ann | 0722"; "0722" gives " | 0722", which StoredList::split
    // reads as an empty name and the phone "0722".
    const qsizetype semicolon = line.indexOf(u';');
    const QStringView name = semicolon < 0 ? QStringView() : line.first(semicolon);
    const QStringView phone = semicolon < 0 ? line : line.sliced(semicolon + 1);
    QString entry;
    entry.reserve(name.size() + StoredList::separator.size() + phone.size());
    entry.append(name).append(StoredList::separator).append(phone);
    return entry;
}

} // namespace

PhoneBook::PhoneBook(Options& options, UserPrompt& prompt, HandBack& handBack, MessageForm& form,
                     QObject* parent)
    : EditableList(prompt, section, parent)
    , options(options)
    , handBack(handBack)
    , form(form) {}

void PhoneBook::load(const IniDocument& settings) {
    setEntries(StoredList::read(settings, section));
}

void PhoneBook::LoadNumbers(const IniDocument& imported) {
    // The old rows would point into the new list, so the selection and caret are dropped before
    // the entries are replaced.
    clearSelection();
    caretRow = -1;
    load(imported);
    Q_EMIT selectionChanged();
}

void PhoneBook::setImportedSettingsInForce(bool inForce) {
    imported = inForce;
    // Only turning it on disables the buttons; turning it off enables nothing here.
    if (inForce) {
        setAddEnabled(false);
        setRemoveEnabled(false);
    }
    Q_EMIT buttonsChanged();
}

void PhoneBook::setSelection(QList<int> rows, int caret) {
    // Sorted so that AddToPhoneNo joins phones in list order, whatever order the widget reported
    // the rows in.
    std::ranges::sort(rows);
    selection = rows;
    caretRow = caret;
}

void PhoneBook::clearSelection() {
    selection.clear();
}

void PhoneBook::selectOnly(int row) {
    selection = {row};
    caretRow = row;
    Q_EMIT selectionChanged();
}

void PhoneBook::Select() {
    if (caretRow < 0 || caretRow >= count()) return;
    // With exactly one row selected the caret's entry goes into the boxes; with several, a click
    // changes nothing, and only wheelStep puts the caret entry's name into the name box.
    if (selection.size() == 1) {
        editEntry(caretRow);
        setRemoveEnabled(!imported);
    } else if (wheelStepping) {
        setNameBox(StoredList::split(entries()[caretRow]).name);
    }
}

void PhoneBook::nameBoxChanged() {
    // A name box change reaches the recipient only during wheelStep's call to Select; changes at
    // other times do not.
    if (wheelStepping) handBack.setRecipient(nameBox());
}

void PhoneBook::DoubleClick() {
    if (caretRow < 0 || caretRow >= count()) return;
    editEntry(caretRow);
    // The scheduler's phone box takes the phone, while the main window's recipient box takes the
    // name, which resolveName turns into a phone at send time.
    if (PickTarget* scheduler = handBack.shownTarget())
        scheduler->setPhone(valueBox());
    else
        form.setRecipient(nameBox());
    setRemoveEnabled(true);
    // Closing goes through Close, so the save-on-close option applies here too.
    Close();
}

void PhoneBook::AddNewEntry() {
    appendEntry(placeholder);
}

void PhoneBook::Sort() {
    // Case-insensitive, in the system locale's order; whole lines are compared, so entries with
    // equal names are ordered by phone, and stable_sort keeps identical lines in their old order.
    QCollator collator(QLocale::system());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const QStringList lines = entries();
    QList<int> order(lines.size());
    std::iota(order.begin(), order.end(), 0);
    std::ranges::stable_sort(
        order, [&](int a, int b) { return collator.compare(lines[a], lines[b]) < 0; });
    reorder(order);
    // Rows no longer point at the same entries after reordering, so the selection is dropped.
    clearSelection();
    caretRow = -1;
    Q_EMIT selectionChanged();
}

void PhoneBook::AddToPhoneNo() {
    // The target is built up as the entries are taken: an empty phone adds no separator.
    QString target;
    for (const int row : selection) {
        const QString phone = StoredList::split(entries()[row]).value;
        // Example: selected phones "0722" and "0733" give "0722; 0733".
        target = target.isEmpty() ? phone : target + QStringLiteral("; ") + phone;
    }
    handBack.setRecipient(target);
    // With "checkbox9" set the dialog closes after the hand-off.
    if (options.flag("checkbox9")) Close();
}

void PhoneBook::SaveAndExit() {
    if (imported) return;
    if (saveList()) Close();
}

void PhoneBook::Close() {
    // With "checkbox7" set the list is saved on each close, but never while imported settings are
    // in force.
    if (options.flag("checkbox7") && !imported) saveList();
    Q_EMIT hideRequested();
}

void PhoneBook::Import(const QString& csvPath) {
    QFile file(csvPath);
    if (!file.open(QIODevice::ReadOnly)) {
        prompt.showError(
            QStringLiteral("Cannot open file \"%1\". %2").arg(csvPath, file.errorString()));
        return;
    }
    // Whatever was read is appended even when reading then failed; the error is only reported
    // afterwards.
    appendEntries(entriesFromCsv(file.readAll()));
    if (file.error() != QFileDevice::NoError)
        prompt.showError(
            QStringLiteral("Cannot read file \"%1\". %2").arg(csvPath, file.errorString()));
}

QStringList PhoneBook::entriesFromCsv(QByteArrayView file) {
    // One scan over the decoded text, each entry built straight from its line.
    const QString text = TextCodec::decodeFile(file);
    QStringList entries;
    // At most one entry per line break, plus one for a last line without a break.
    entries.reserve(text.count(u'\n') + 1);
    // The first line holds the column titles.
    qsizetype pos = TextCodec::findLineBreak(text, 0).next;
    // Each line runs from pos to its break's end; next skips past the break itself.
    while (pos < text.size()) {
        const TextCodec::LineBreak lineBreak = TextCodec::findLineBreak(text, pos);
        entries.append(entryFromCsv(QStringView(text).sliced(pos, lineBreak.end - pos)));
        pos = lineBreak.next;
    }
    return entries;
}

void PhoneBook::Help() {
    prompt.showMessage(helpText);
}

int PhoneBook::findByNameOrPhone(const QString& text, int from) const {
    const QStringList lines = entries();
    // Starts at from so that openFor can resume after the previous match; -1 when no row from
    // there on matches.
    for (int row = from; row < lines.size(); ++row) {
        const StoredList::Entry entry = StoredList::split(lines[row]);
        if (entry.name == text || entry.value == text) return row;
    }
    return -1;
}

void PhoneBook::openFor(const QString& recipient) {
    // The boxes are emptied, so nothing is left being edited that "Add" or "Remove" could
    // change unseen.
    clearSelection();
    stopEditing();
    setRemoveEnabled(false);
    // Every row whose name or phone equals the recipient is selected and the caret ends on the
    // last match; with no match the caret keeps its old row.
    for (int row = findByNameOrPhone(recipient); row >= 0;
         row = findByNameOrPhone(recipient, row + 1)) {
        selection.append(row);
        caretRow = row;
    }
    Q_EMIT selectionChanged();
    Q_EMIT showRequested();
}

void PhoneBook::AddEdit(const QString& recipient) {
    // A box holding several numbers joined by ";" opens nothing.
    if (recipient.contains(u';')) return;
    const int found = findByNameOrPhone(recipient);
    if (found >= 0) {
        selectOnly(found);
        // With one row selected, Select loads that entry into the boxes.
        Select();
        Q_EMIT focusRequested(Box::Name);
    } else {
        AddNewEntry();
        selectOnly(count() - 1);
        Select();
        // Only an ASCII digit first counts as a number: "0722" goes into the phone box, "+40722"
        // or "Ann" into the name box.
        const bool number = !recipient.isEmpty() && recipient[0] >= u'0' && recipient[0] <= u'9';
        if (number)
            setValueBox(recipient);
        else
            setNameBox(recipient);
        // Focus goes to the box the recipient did not fill.
        Q_EMIT focusRequested(number ? Box::Name : Box::Phone);
    }
    Q_EMIT showRequested();
}

void PhoneBook::UpDown2Click(Arrow arrow) {
    if (count() == 0) return;
    // Up steps to the previous entry, Down to the next, wrapping at both ends; with no caret the
    // step starts from the first row, so Down gives row 1.
    caretRow =
        steppedIndex(caretRow, count(),
                     arrow == Arrow::Up ? StepDirection::Previous : StepDirection::Next, true);
    Q_EMIT selectionChanged();
    // Each arrow click hands the new caret entry on and closes the dialog, as a double-click
    // would.
    DoubleClick();
}

void PhoneBook::wheelStep(StepDirection direction) {
    if (count() == 0) return;
    caretRow = steppedIndex(caretRow, count(), direction, true);
    Q_EMIT selectionChanged();
    // The flag is set only for this call, so Select and nameBoxChanged know the move came from the
    // wheel.
    wheelStepping = true;
    Select();
    wheelStepping = false;
}

QString PhoneBook::resolveName(const QString& recipient) const {
    // Later entries meet the phone the text became: a name listed twice takes the first
    // entry's phone.
    QString text = recipient;
    // Example: "Ann | Bob" then "Bob | 0722" turn "Ann" into "Bob" and then into "0722"; text that
    // matches no name comes back unchanged.
    for (const QString& line : entries()) {
        const StoredList::Entry entry = StoredList::split(line);
        if (entry.name == text) text = entry.value;
    }
    return text;
}

void PhoneBook::entryRemoved(int index) {
    QList<int> kept;
    for (const int row : std::as_const(selection))
        if (row != index) kept.append(row > index ? row - 1 : row);
    selection = kept;
    if (caretRow == index)
        caretRow = -1;
    else if (caretRow > index)
        --caretRow;
    Q_EMIT selectionChanged();
}
