#pragma once

#include <QString>

// How logic asks the user something or tells them something. The program shows message
// boxes; tests script the answers.
class UserPrompt {
public:
    virtual ~UserPrompt() = default;
    // A Yes/No question; No (or closing the box) cancels the step that asked.
    virtual bool askYesNo(const QString& text) = 0;
    virtual void showMessage(const QString& text) = 0;
    virtual void showError(const QString& text) = 0;
};
