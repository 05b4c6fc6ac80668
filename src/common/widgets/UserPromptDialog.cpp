/*
 * Shows the prompt interface's questions and messages as modal message boxes over the window given
 * to setParentWindow, unparented until then.
 */
#include "common/widgets/UserPromptDialog.h"

#include <QMessageBox>

bool UserPromptDialog::askYesNo(const QString& text) {
    return QMessageBox::question(parent, QStringLiteral("Corvex"), text,
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void UserPromptDialog::showMessage(const QString& text) {
    QMessageBox::information(parent, QStringLiteral("Corvex"), text);
}

void UserPromptDialog::showError(const QString& text) {
    QMessageBox::warning(parent, QStringLiteral("Corvex"), text);
}
