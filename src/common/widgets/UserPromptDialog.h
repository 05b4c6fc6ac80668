#pragma once

#include "common/UserPrompt.h"

class QWidget;

// Questions and messages as message boxes over the main window.
class UserPromptDialog : public UserPrompt {
public:
    void setParentWindow(QWidget* window) { parent = window; }
    bool askYesNo(const QString& text) override;
    void showMessage(const QString& text) override;
    void showError(const QString& text) override;

private:
    QWidget* parent = nullptr;
};
