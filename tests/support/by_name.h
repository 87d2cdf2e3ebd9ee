// Names the rows of a parameterised table by their `name` field.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace zeko::test {

// Prints a table's row as its name, so that a failing row reads as the case it is rather than as
// its bytes. A test file takes it in with `using test::PrintTo;` beside its rows.
template <class Row>
requires requires(const Row& row, std::ostream& os) {
  os << row.name;
}
void PrintTo(const Row& row, std::ostream* os) {
  *os << row.name;
}

struct ByName {
  template <class Row>
  std::string operator()(const ::testing::TestParamInfo<Row>& row) const {
    return row.param.name;
  }
};

}  // namespace zeko::test
