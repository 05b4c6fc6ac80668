/*
 * Keeps one operator's account list in memory and links it with the edit boxes, the settings file
 * and the current accounts. The two operators differ only through the Rules value that rulesFor
 * picks. Select copies an entry into the boxes and marks it as the one being edited. Add then
 * replaces that entry or appends a new one. Save converts every entry and writes the whole section
 * before closing. The box and button setters emit only on a real change.
 */
#include "contacts/AccountManager.h"

#include "common/UserPrompt.h"
#include "contacts/CurrentAccounts.h"
#include "contacts/HandBack.h"
#include "delivery/MessageForm.h"
#include "settings/IniDocument.h"
#include "settings/Options.h"
#include "settings/SettingsStore.h"

namespace {

using Field = PasswordCodec::StoredField;

// The values are positional; the inline names only label them, so their order must follow the
// Rules members.
const AccountManager::Rules myxRules{"Myx",
                                     Field::MyxListEntry,
                                     /*encodeOnAdd*/ true,
                                     /*signature*/ true,
                                     /*addRemembersUser*/ true,
                                     /*closeRemembersUser*/ true,
                                     /*dragToReorder*/ true,
                                     /*closeButton*/ true,
                                     /*escapeSaves*/ false,
                                     /*lockedByImport*/ true,
                                     /*upArrow*/ StepDirection::Previous};
const AccountManager::Rules zappRules{"Zapp",
                                      Field::ZappListEntry,
                                      /*encodeOnAdd*/ false,
                                      /*signature*/ false,
                                      /*addRemembersUser*/ false,
                                      /*closeRemembersUser*/ false,
                                      /*dragToReorder*/ false,
                                      /*closeButton*/ false,
                                      /*escapeSaves*/ true,
                                      /*lockedByImport*/ false,
                                      /*upArrow*/ StepDirection::Next};

// Name of each entry that AddNewEntry appends; its password part starts empty.
const QString placeholderName = QStringLiteral("Name");

// A key the list's own numbering owns: a positive number written as StoredList writes one (no
// sign, no leading zero). The list's Save writes such a key as an entry line, or erases it
// when it lies beyond the entries; "0722123456" or "0" is never one.
bool isListNumberKey(const QString& key) {
    bool number = false;
    const qlonglong value = key.toLongLong(&number);
    // Converting back rejects "+5" and "007": toLongLong accepts both, but QString::number writes
    // "5" and "7".
    return number && value > 0 && key == QString::number(value);
}

StepDirection opposite(StepDirection direction) {
    return direction == StepDirection::Next ? StepDirection::Previous : StepDirection::Next;
}

// Where an index ends up when the entry at from moves to to.
int movedIndex(int index, int from, int to) {
    // Example: moving 1 to 3 shifts indices 2 and 3 down to 1 and 2; moving 3 to 1 shifts 1 and 2
    // up to 2 and 3.
    if (index == from) return to;
    if (from < index && index <= to) return index - 1;
    if (to <= index && index < from) return index + 1;
    return index;
}

} // namespace

const AccountManager::Rules& AccountManager::rulesFor(Operator account) {
    // Every operator other than Operator::MyX gets zappRules.
    return account == Operator::MyX ? myxRules : zappRules;
}

AccountManager::AccountManager(Operator account, const Services& services, HandBack& handBack,
                               QObject* parent)
    : QObject(parent)
    , kind(account)
    , services(services)
    , handBack(handBack) {}

QStringList AccountManager::names() const {
    QStringList list;
    for (const StoredList::Entry& entry : accounts)
        list.append(entry.name);
    return list;
}

void AccountManager::setUserNameBox(const QString& text) {
    if (userName == text) return;
    userName = text;
    boxChanged();
}

void AccountManager::setPasswordBox(const QString& text) {
    if (password == text) return;
    password = text;
    boxChanged();
}

// Unlike the user and password boxes, a signature change never touches the Add button.
void AccountManager::setSignatureBox(const QString& text) {
    if (signature == text) return;
    signature = text;
    Q_EMIT boxesChanged();
}

void AccountManager::boxChanged() {
    Q_EMIT boxesChanged();
    // Add is switched on only here and only when both boxes are filled; Add and
    // setImportedSettingsInForce switch it off.
    if (!userName.isEmpty() && !password.isEmpty() && !locked()) setAddEnabled(true);
}

void AccountManager::setSelected(int row) {
    if (selectedRow == row) return;
    selectedRow = row;
    Q_EMIT selectionChanged();
}

void AccountManager::setAddEnabled(bool on) {
    if (addOn == on) return;
    addOn = on;
    Q_EMIT buttonsChanged();
}

void AccountManager::setRemoveEnabled(bool on) {
    if (removeOn == on) return;
    removeOn = on;
    Q_EMIT buttonsChanged();
}

void AccountManager::showText(const TextPair& text) {
    services.prompt.showMessage(text.in(interfaceLanguage(services.options)));
}

void AccountManager::load(const IniDocument& settings) {
    readList(settings);
}

void AccountManager::LoadAccounts(const IniDocument& imported) {
    // Imported settings replace the list only for Operator::MyX.
    if (kind == Operator::MyX) readList(imported);
}

void AccountManager::readList(const IniDocument& settings) {
    QList<StoredList::Entry> loaded;
    for (const QString& line : StoredList::read(settings, section())) {
        StoredList::Entry entry = StoredList::split(line);
        entry.value = services.codec.fromStored(rules().field, entry.value);
        loaded.append(entry);
    }
    // Loading drops any edit in progress and clears the selection, so edited never indexes past
    // the new list.
    accounts = loaded;
    editing = false;
    edited = -1;
    Q_EMIT entriesChanged();
    setSelected(-1);
    setRemoveEnabled(false);
}

void AccountManager::setImportedSettingsInForce(bool inForce) {
    imported = inForce;
    // Locking switches Add and Remove off; unlocking switches neither on, so Add waits for a box
    // change and Remove for a Select.
    if (locked()) {
        setAddEnabled(false);
        setRemoveEnabled(false);
    }
    Q_EMIT buttonsChanged();
}

void AccountManager::Select(int row) {
    // Out-of-range rows, including -1 for no selection, are ignored.
    if (row < 0 || row >= count()) return;
    setSelected(row);
    const StoredList::Entry entry = accounts[row];
    setUserNameBox(entry.name);
    setPasswordBox(entry.value);
    handBack.account(kind, entry.name, entry.value);
    edited = row;
    editing = true;
    setRemoveEnabled(!locked());
    if (rules().signature) {
        // Read from the settings file each time rather than from the list, so it shows the last
        // writeSignature.
        const QString stored = signatureOf(IniDocument::load(SettingsStore::path()), entry.name);
        setSignatureBox(stored);
        services.accounts.setSignature(stored);
    }
}

void AccountManager::DoubleClick(int row) {
    if (row < 0 || row >= count()) return;
    // Select then Close, so with closeRemembersUser the chosen account is remembered.
    Select(row);
    Close();
}

std::optional<QString> AccountManager::passwordPartToAdd() {
    PasswordCodec::Error error = PasswordCodec::Error::None;
    if (rules().encodeOnAdd) {
        // The box still showing the stored password part means the password was not retyped.
        if (editing && password == accounts[edited].value) return password;
        // A failed Encode leaves error set and falls through to the message below.
        if (auto encoded = services.codec.Encode(password, &error)) return encoded;
    } else if (services.codec.toStored(rules().field, password, &error)) {
        return password; // encoded on Save, but one that cannot be is refused now
    }
    services.prompt.showError(
        PasswordCodec::errorText(error).in(interfaceLanguage(services.options)));
    return std::nullopt;
}

void AccountManager::Add() {
    if (locked()) return;
    if (userName.isEmpty() || password.isEmpty()) {
        services.prompt.showMessage(StoredList::fillBothBoxes);
        return;
    }
    // Checked before encoding, because the name becomes the signature's settings key.
    if (rules().signature && !isUsableSignatureKey(userName)) {
        showText(unusableNameText(userName));
        return;
    }
    const std::optional<QString> part = passwordPartToAdd();
    if (!part) return;
    if (editing) {
        // Selecting the replaced entry lets addRemembersUser below reselect it; a new entry leaves
        // selectedRow as it was.
        setSelected(edited);
        accounts[edited] = {userName, *part};
    } else {
        accounts.append({userName, *part});
    }
    Q_EMIT entriesChanged();
    if (rules().signature) writeSignature(userName);
    setUserNameBox({});
    setPasswordBox({});
    if (rules().signature) setSignatureBox({});
    editing = false;
    setRemoveEnabled(false);
    setAddEnabled(false);
    if (rules().addRemembersUser) {
        // Refills the boxes just cleared from the selected entry and re-enables Remove; with
        // nothing selected, Select ignores the -1.
        Select(selectedRow);
        services.rememberUser();
    }
}

void AccountManager::writeSignature(const QString& name) {
    QString error;
    const bool written = IniDocument::update(
        SettingsStore::path(),
        [&](IniDocument& settings) { settings.writeString(section(), name, signature); }, &error);
    // A failed write is only reported; the list change above is kept.
    if (!written) services.prompt.showError(error);
}

void AccountManager::Remove() {
    // Acts on the entry last chosen through Select, not on the current selection row.
    if (!editing) return;
    setUserNameBox({});
    setPasswordBox({});
    editing = false;
    accounts.removeAt(edited);
    Q_EMIT entriesChanged();
    // A selection after the removed row moves up by one to keep its entry: with edited 1 and
    // selected 3, the selection becomes 2.
    if (selectedRow == edited)
        setSelected(-1);
    else if (selectedRow > edited)
        setSelected(selectedRow - 1);
    setRemoveEnabled(false);
}

void AccountManager::AddNewEntry() {
    // Appends even during an edit; edited still points at the same entry.
    if (locked()) return;
    accounts.append({placeholderName, QString()});
    Q_EMIT entriesChanged();
}

void AccountManager::Save() {
    if (locked()) return;
    QStringList lines;
    // Every entry is converted before anything is written, so one refused value aborts the save
    // with the file untouched and the window open.
    for (const StoredList::Entry& entry : std::as_const(accounts)) {
        PasswordCodec::Error codecError = PasswordCodec::Error::None;
        const std::optional<QString> stored =
            services.codec.toStored(rules().field, entry.value, &codecError);
        if (!stored) {
            services.prompt.showError(
                PasswordCodec::errorText(codecError).in(interfaceLanguage(services.options)));
            return;
        }
        lines.append(StoredList::join(entry.name, *stored));
    }
    QString error;
    if (!StoredList::save(section(), lines, &error)) {
        services.prompt.showError(error);
        return;
    }
    Close();
}

void AccountManager::Close() {
    if (rules().closeRemembersUser) services.rememberUser();
    Q_EMIT hideRequested();
}

void AccountManager::escapePressed() {
    if (rules().escapeSaves)
        Save();
    else
        Close();
}

void AccountManager::moveEntry(int from, int to) {
    // The moved entry becomes the selection, and an edit in progress follows its entry through
    // movedIndex.
    if (from == to || from < 0 || to < 0 || from >= count() || to >= count()) return;
    accounts.move(from, to);
    if (editing) edited = movedIndex(edited, from, to);
    Q_EMIT entriesChanged();
    setSelected(to);
}

void AccountManager::UpDown1Click(Arrow arrow) {
    if (count() == 0) return;
    // Up takes the rules' direction and Down the opposite, so the arrows run in reverse order for
    // the two operators.
    const StepDirection direction =
        arrow == Arrow::Up ? rules().upArrow : opposite(rules().upArrow);
    // Select ignores any out-of-range result.
    Select(steppedIndex(selectedRow, count(), direction, false));
}

void AccountManager::wheelStep(StepDirection direction) {
    if (count() == 0) return;
    Select(steppedIndex(selectedRow, count(), direction, true));
}

bool AccountManager::findAccount(const QString& name) {
    // Searches from the end, so among duplicate names the last entry wins.
    const auto last =
        std::find_if(accounts.crbegin(), accounts.crend(),
                     [&](const StoredList::Entry& entry) { return entry.name == name; });
    if (last == accounts.crend()) return false;
    if (kind == Operator::MyX)
        services.accounts.setMyX(last->name, last->value);
    else
        services.accounts.setZapp(last->name, last->value);
    return true;
}

bool AccountManager::isUsableSignatureKey(const QString& name) {
    const QString key = name.trimmed();
    // "=" and line breaks are checked on the untrimmed name and the other rules on the trimmed
    // key: " [x" is refused, and so is " " since it trims to empty.
    if (key.isEmpty() || name.contains(u'=') || name.contains(u'\n') || name.contains(u'\r'))
        return false;
    if (key.startsWith(u'[') || key.startsWith(u';')) return false;
    if (key.compare(StoredList::countKey, Qt::CaseInsensitive) == 0) return false;
    // "5" is refused but "05" is allowed.
    return !isListNumberKey(key);
}

QString AccountManager::signatureOf(const IniDocument& settings, const QString& name) {
    // Always reads the signature-keeping section; an unusable name gives an empty signature
    // without looking it up.
    return isUsableSignatureKey(name)
               ? settings.readString(QString::fromLatin1(myxRules.section), name)
               : QString();
}

TextPair AccountManager::unusableNameText(const QString& name) {
    return {QStringLiteral("The user name \"%1\" cannot be used: it must not be \"telefoane\" or "
                           "a number without a leading zero, begin with \"[\" or \";\", or hold "
                           "\"=\" or a line break.")
                .arg(name),
            QStringLiteral("Numele de utilizator \"%1\" nu poate fi folosit: nu poate fi "
                           "\"telefoane\" sau un numar fara zero in fata, nu poate incepe cu \"[\" "
                           "sau \";\" si nu poate contine \"=\" sau un sfarsit de rand.")
                .arg(name)};
}
