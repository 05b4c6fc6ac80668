#pragma once

class CorvexCore;

// The delivery log, the log viewer's logic, the tray balloons and the developer trace.
class DeliveryLogFeature {
public:
    explicit DeliveryLogFeature(CorvexCore& core);
    ~DeliveryLogFeature();

private:
    CorvexCore& core;
};
