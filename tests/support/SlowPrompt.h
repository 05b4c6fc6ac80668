#pragma once

#include "FakeClock.h"
#include "ScriptedPrompt.h"

// A user who takes two seconds over every question and every error box: long enough for
// timers to fire while the program waits for an answer.
class SlowPrompt : public ScriptedPrompt {
public:
    static constexpr int thinkingMs = 2000;

    explicit SlowPrompt(FakeClock& clock)
        : clock(clock) {}
    bool askYesNo(const QString& text) override {
        clock.advance(thinkingMs);
        return ScriptedPrompt::askYesNo(text);
    }
    void showError(const QString& text) override {
        clock.advance(thinkingMs);
        ScriptedPrompt::showError(text);
    }

private:
    FakeClock& clock;
};
