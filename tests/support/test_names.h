// Names for the rows of parameterized tests, so that CTest lists a readable
// name for each row, a failing row names itself and `ctest -R` can pick one.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace keldor::testing {

// A row's description made fit for a test name: letters and digits kept,
// every run of other characters one "_" ("title with a slash" gives
// "title_with_a_slash").
std::string TestNameOf(std::string_view description);

// A name generator for rows that carry a `description`.
struct NameFromDescription {
  template <typename Row>
  std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
    return TestNameOf(info.param.description);
  }
};

}  // namespace keldor::testing
