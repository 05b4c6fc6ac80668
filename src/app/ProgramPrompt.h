#pragma once

#include "common/UserPrompt.h"

#include <QObject>
#include <QStringList>
#include <utility>

// The prompt every feature asks through, in front of the one that shows the boxes. It knows
// whether a box is open, so that the program can end once the box that tells why a
// command-line send failed has been answered; and when the program ends with no one to answer
// (the session ended), it shows nothing more: questions are answered No, and what would have
// been shown is held back for the console.
class ProgramPrompt : public QObject, public UserPrompt {
    Q_OBJECT
public:
    explicit ProgramPrompt(UserPrompt& shown, QObject* parent = nullptr);

    bool askYesNo(const QString& text) override;
    void showMessage(const QString& text) override;
    void showError(const QString& text) override;

    bool boxOpen() const { return openBoxes > 0; }
    // From now on no box is shown.
    void holdBack() { holding = true; }
    bool holdingBack() const { return holding; }
    // The messages and errors held back so far, in order; take empties the list.
    const QStringList& heldBackSoFar() const { return heldBack; }
    QStringList takeHeldBack();

Q_SIGNALS:
    // The last open box was answered (or closed).
    void answered();

private:
    template <typename Show> void inBox(Show show);

    UserPrompt& shown;
    int openBoxes = 0;
    bool holding = false;
    QStringList heldBack;
};
