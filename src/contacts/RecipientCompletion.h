#pragma once

#include <QStringList>

#include <optional>

// Auto-completion of the recipient box from the phone book: a list of every entry's name
// and then its phone, built once when the main window is first shown and not rebuilt when
// the phone book changes during the run.
class RecipientCompletion {
public:
    struct Proposal {
        QString text;        // the box's new text
        int selectionStart;  // the caret, where the proposed rest begins
        int selectionLength; // the proposed rest, selected so that typing overwrites it
    };

    void rebuild(const QStringList& phoneBookLines);
    QStringList candidates() const { return strings; }

    // After the release of key (a Qt::Key) in a box holding text with the caret at caret:
    // the first candidate that begins with the text before the caret (letter case of A to Z
    // ignored) and is longer than it. None for editing and arrow keys, an empty text before
    // the caret, or no such candidate.
    std::optional<Proposal> propose(int key, const QString& text, int caret) const;

private:
    QStringList strings;
};
