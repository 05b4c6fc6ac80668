#include "contacts/ContactsFeature.h"

#include "app/CorvexCore.h"

ContactsFeature::ContactsFeature(CorvexCore& core)
    : core(core) {}

ContactsFeature::~ContactsFeature() = default;
