#pragma once

class CorvexCore;

// The message editor's counters and text transformations.
class EditorFeature {
public:
    explicit EditorFeature(CorvexCore& core);
    ~EditorFeature();

private:
    CorvexCore& core;
};
