/*
 * Builds completion candidates from phone book lines and proposes the first longer candidate that
 * begins with what was typed before the caret.
 */
#include "contacts/RecipientCompletion.h"

#include "contacts/StoredList.h"

#include <algorithm>

namespace {

constexpr int ignoredKeys[] = {Qt::Key_Backspace, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Left,
                               Qt::Key_Right,     Qt::Key_Up,     Qt::Key_Down,  Qt::Key_Delete};

QChar foldAsciiLetter(QChar c) {
    // Only A to Z are folded; other letters must match in case.
    return c >= u'A' && c <= u'Z' ? QChar(c.unicode() + (u'a' - u'A')) : c;
}

bool startsWithAsciiCaseless(const QString& text, const QString& prefix) {
    if (text.size() < prefix.size()) return false;
    for (qsizetype i = 0; i < prefix.size(); ++i)
        if (foldAsciiLetter(text[i]) != foldAsciiLetter(prefix[i])) return false;
    return true;
}

} // namespace

void RecipientCompletion::rebuild(const QStringList& phoneBookLines) {
    strings.clear();
    for (const QString& line : phoneBookLines) {
        const StoredList::Entry entry = StoredList::split(line);
        // Each entry's name comes just before its phone, so the name is tried first.
        strings << entry.name << entry.value;
    }
}

std::optional<RecipientCompletion::Proposal>
RecipientCompletion::propose(int key, const QString& text, int caret) const {
    if (std::ranges::find(ignoredKeys, key) != std::end(ignoredKeys)) return std::nullopt;
    const QString typed = text.left(caret);
    if (typed.isEmpty()) return std::nullopt;
    for (const QString& candidate : strings) {
        // Example: candidate "Ann", text "an" with caret 2 gives text "Ann", start 2, length 1; a
        // candidate exactly as long as the typed text is skipped.
        if (candidate.size() > typed.size() && startsWithAsciiCaseless(candidate, typed))
            return Proposal{candidate, int(typed.size()), int(candidate.size() - typed.size())};
    }
    return std::nullopt;
}
