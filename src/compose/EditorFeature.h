#pragma once

#include "delivery/MessageCounter.h"

#include <QObject>

class CurrentAccounts;
class MessageForm;
class Options;

// The message editor: the counters of the message box for the selected operator, NoSpaces and
// Add Spaces, the diacritics folding, and the signature toggle. It works on the message form's
// text, so every change, typed or written by the program, is counted.
class EditorFeature : public QObject {
    Q_OBJECT
public:
    struct Services {
        MessageForm& form;
        Options& options;
        CurrentAccounts& accounts;
    };

    explicit EditorFeature(const Services& services);
    ~EditorFeature() override;

    MessageCount count() const { return current; }

    // Recounts the message for the selected operator.
    void Memo1Change();
    // NoSpaces; with the alternate Add Spaces method on, keeps the text before it first.
    void Button7Click();
    // Add Spaces: rebuilds the spaces, or with the alternate method restores the saved copy.
    void Button22Click();
    // "ANSI Format" of the "Message" menu.
    void ANSIFormat1Click();
    // The user ticked or unticked "Signature": the current signature goes to the end of the
    // message, or comes off it again.
    void CheckBox41Click(bool ticked);

Q_SIGNALS:
    void countChanged(const MessageCount& count);

private:
    int segment() const;

    Services services;
    MessageCount current;
    // The text before the last NoSpaces made with the alternate method on; kept for the run.
    QString savedCopy;
};
