#include "compose/EditorFeature.h"

#include "app/CorvexCore.h"

EditorFeature::EditorFeature(CorvexCore& core)
    : core(core) {}

EditorFeature::~EditorFeature() = default;
