#include "delivery/DeliveryLogFeature.h"

#include "app/CorvexCore.h"

DeliveryLogFeature::DeliveryLogFeature(CorvexCore& core)
    : core(core) {}

DeliveryLogFeature::~DeliveryLogFeature() = default;
