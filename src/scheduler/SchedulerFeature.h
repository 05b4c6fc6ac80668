#pragma once

class CorvexCore;

// Scheduled messages: the task list, the due check and the pending list.
class SchedulerFeature {
public:
    explicit SchedulerFeature(CorvexCore& core);
    ~SchedulerFeature();

private:
    CorvexCore& core;
};
