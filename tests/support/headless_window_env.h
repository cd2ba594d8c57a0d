// One headless window system for a whole test program: the drawing tests
// need its font, the live view tests its windows. Include once per program.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/app.h"

namespace pallux::test {

class HeadlessWindowEnv : public ::testing::Environment {
 public:
  void SetUp() override {
    WindowSystemOptions options;
    options.headless = true;
    std::string error;
    ASSERT_TRUE(StartWindowSystem(options, &error)) << error;
  }
  void TearDown() override { StopWindowSystem(); }
};

inline const auto* const kHeadlessWindowEnv = ::testing::AddGlobalTestEnvironment(new HeadlessWindowEnv);

}  // namespace pallux::test
