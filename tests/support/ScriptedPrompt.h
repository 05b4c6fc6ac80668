#pragma once

#include "common/UserPrompt.h"

#include <QList>
#include <QStringList>

// Answers questions from a script and records everything the program said.
class ScriptedPrompt : public UserPrompt {
public:
    QList<bool> answers; // taken in order; when empty, `defaultAnswer`
    bool defaultAnswer = true;
    QStringList questions;
    QStringList messages;
    QStringList errors;

    bool askYesNo(const QString& text) override {
        questions.append(text);
        return answers.isEmpty() ? defaultAnswer : answers.takeFirst();
    }
    void showMessage(const QString& text) override { messages.append(text); }
    void showError(const QString& text) override { errors.append(text); }
    QStringList everything() const { return questions + messages + errors; }
};
