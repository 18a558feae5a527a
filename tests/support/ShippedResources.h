#pragma once

// For test programs that read the shipped resources without a Harness (the tuning's numbers, say):
// including this makes the resources the file layer's search path before any test of the program
// runs, as the game's start-up does. Inline, so a program that includes it twice registers it once.
#include <gtest/gtest.h>

#include "engine/base/FileUtils.h"

namespace kobar::test {

class ShippedResources : public ::testing::Environment {
public:
    void SetUp() override { engine::FileUtils::getInstance().setSearchPaths({KOBAR_DEFAULT_RESOURCE_DIR}); }
};

[[maybe_unused]] inline const ::testing::Environment* const kShippedResources =
    ::testing::AddGlobalTestEnvironment(new ShippedResources);

}  // namespace kobar::test
