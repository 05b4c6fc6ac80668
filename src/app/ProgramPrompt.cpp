/*
 * Forwards each question, message and error to the shown prompt while counting open boxes, so
 * answered fires when the outermost box closes. Once holding, questions return No and texts queue
 * for takeHeldBack.
 */
#include "app/ProgramPrompt.h"

ProgramPrompt::ProgramPrompt(UserPrompt& shown, QObject* parent)
    : QObject(parent)
    , shown(shown) {}

template <typename Show> void ProgramPrompt::inBox(Show show) {
    ++openBoxes;
    show();
    if (--openBoxes == 0) Q_EMIT answered();
}

bool ProgramPrompt::askYesNo(const QString& text) {
    if (holding) return false;
    bool yes = false;
    inBox([&] { yes = shown.askYesNo(text); });
    return yes;
}

void ProgramPrompt::showMessage(const QString& text) {
    if (holding) {
        heldBack.append(text);
        return;
    }
    inBox([&] { shown.showMessage(text); });
}

void ProgramPrompt::showError(const QString& text) {
    if (holding) {
        heldBack.append(text);
        return;
    }
    inBox([&] { shown.showError(text); });
}

QStringList ProgramPrompt::takeHeldBack() {
    return std::exchange(heldBack, {});
}
