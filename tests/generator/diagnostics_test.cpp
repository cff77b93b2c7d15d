// The diagnostics of a text: the first ones in the order of their places are kept, those a
// user is shown, whatever order they were given in and however they were gathered; every one
// is counted by its kind.
#include "tools/tavrin/diagnostics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using tavrin::Diagnostic;
using tavrin::Diagnostics;
using tavrin::SourcePos;

// The kept ones as the user sees them: in the order of their places, equal places in the
// order given.
std::vector<std::string> Printed(const Diagnostics& diagnostics) {
  std::vector<Diagnostic> list = diagnostics.List();
  std::stable_sort(list.begin(), list.end(), [](const Diagnostic& a, const Diagnostic& b) {
    return a.pos.line != b.pos.line ? a.pos.line < b.pos.line : a.pos.column < b.pos.column;
  });
  std::vector<std::string> out;
  for (const Diagnostic& d : list) out.push_back(tavrin::FormatDiagnostic("f", d));
  return out;
}

TEST(DiagnosticsTest, KeepsTheFirstByPlaceAndCountsTheRest) {
  // Lines 200 down to 1 in one reading, then a second reading's warnings at lines 1 to 30,
  // one of them at the place of an error, and an option's error with no place.
  Diagnostics first, second;
  for (int line = 200; line >= 1; --line) first.Error({line, 2}, "e" + std::to_string(line));
  for (int line = 1; line <= 30; ++line) second.Warn({line, line == 3 ? 2 : 1}, "w" + std::to_string(line));
  first.Append(std::move(second));
  first.Error(SourcePos{}, "option");
  EXPECT_EQ(first.Count(), 231u);
  EXPECT_EQ(first.ErrorCount(), 201u);
  EXPECT_TRUE(first.HasErrors());
  EXPECT_EQ(second.Count(), 0u) << "appended, so no longer its own";

  std::vector<std::string> printed = Printed(first);
  ASSERT_EQ(printed.size(), Diagnostics::kKept);
  EXPECT_EQ(printed[0], "f: error: option");
  EXPECT_EQ(printed[1], "f:1:1: warning: w1");
  EXPECT_EQ(printed[2], "f:1:2: error: e1");
  EXPECT_EQ(printed[5], "f:3:2: error: e3");
  EXPECT_EQ(printed[6], "f:3:2: warning: w3") << "given later at the same place";
  EXPECT_EQ(printed[49], "f:25:1: warning: w25");
}

// The places are the author's as given (a folded text names them too), so the kept ones are
// the first of his file.
TEST(DiagnosticsTest, TheFirstPlacesOfALineAreKeptAndADroppedReadingCountsNothing) {
  Diagnostics d;
  for (int column = 60; column >= 1; --column) d.Warn({1, column}, "c" + std::to_string(column));
  std::vector<std::string> printed = Printed(d);
  ASSERT_EQ(printed.size(), Diagnostics::kKept);
  EXPECT_EQ(printed.front(), "f:1:1: warning: c1");
  EXPECT_EQ(printed.back(), "f:1:50: warning: c50");
  EXPECT_FALSE(d.HasErrors());

  Diagnostics dropped(false);
  dropped.Error({1, 1}, "gone");
  EXPECT_EQ(dropped.Count(), 0u);
  EXPECT_FALSE(dropped.HasErrors());
  EXPECT_TRUE(dropped.List().empty());
}

}  // namespace
