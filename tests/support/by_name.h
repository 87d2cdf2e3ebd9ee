// Names the rows of a parameterised table by their `name` field.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace zeko::test {

struct ByName {
  template <class Row>
  std::string operator()(const ::testing::TestParamInfo<Row>& row) const {
    return row.param.name;
  }
};

}  // namespace zeko::test
