#include "scheduler/SchedulerFeature.h"

#include "app/CorvexCore.h"

SchedulerFeature::SchedulerFeature(CorvexCore& core)
    : core(core) {}

SchedulerFeature::~SchedulerFeature() = default;
