// Names parameterised test cases after their `name` member:
//   INSTANTIATE_TEST_SUITE_P(X, Y, ::testing::Values(...), pallux::test::CaseName());
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace pallux::test {

struct CaseName {
  template <typename P>
  std::string operator()(const ::testing::TestParamInfo<P>& param) const {
    return std::string(param.param.name);
  }
};

}  // namespace pallux::test
