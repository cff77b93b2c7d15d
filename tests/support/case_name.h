// Names for the cases of a parameter table, made from the case's row, so that a failing case
// is reported and re-run by a name that stays the same from build to build.
#pragma once
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace tabletest {

// A row's words as a test name: letters and digits kept, each word capitalised, everything
// else dropped ("first typed replaces" gives FirstTypedReplaces).
inline std::string CaseName(std::string_view text) {
  std::string name;
  bool wordStart = true;
  for (char c : text) {
    if (!std::isalnum(static_cast<unsigned char>(c))) {
      wordStart = true;
      continue;
    }
    name += wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    wordStart = false;
  }
  return name.empty() ? "Unnamed" : name;
}

// The name generator for a table whose rows have a `name` field.
struct RowName {
  template <class Row>
  std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
    return CaseName(info.param.name);
  }
};

}  // namespace tabletest
