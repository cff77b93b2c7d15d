// UTF-8 as the generator reads authors' text and the terminal host reads typed characters:
// only well-formed sequences decode; and the locale test that both use.
#include "codepage/utf8.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/case_name.h"

namespace {

struct DecodeCase {
  const char* name;
  std::string bytes;
  size_t length;  // 0: not well-formed
  char32_t value;
};

class DecodeUtf8Test : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeUtf8Test, DecodesOnlyWellFormedSequences) {
  const DecodeCase& c = GetParam();
  // No code point has this value, so a decoder that returned the right length without setting the
  // result would fail the comparison below.
  char32_t value = 0xFFFFFFFF;
  EXPECT_EQ(DecodeUtf8(c.bytes, 0, value), c.length);
  if (c.length != 0) {
    EXPECT_EQ(value, c.value);
    std::string again;
    AppendUtf8(again, value);
    EXPECT_EQ(again, c.bytes.substr(0, c.length)) << "encodes back";
  }
}

// The refused rows would give plausible values if only the bits were joined: C0 AF gives 0x2F, E0
// 83 A9 gives the 0xE9 of the row TwoBytes, ED A0 80 gives the surrogate 0xD800, and F4 90 80 80
// gives 0x110000, one past the last code point.
INSTANTIATE_TEST_SUITE_P(
    Table, DecodeUtf8Test,
    ::testing::Values(DecodeCase{"Ascii", "A", 1, U'A'}, DecodeCase{"TwoBytes", "\xC3\xA9", 2, 0xE9},
                      DecodeCase{"ThreeBytes", "\xE2\x95\x94", 3, 0x2554},
                      DecodeCase{"FourBytes", "\xF0\x9F\x98\x80", 4, 0x1F600},
                      DecodeCase{"OverlongTwo", "\xC0\xAF", 0, 0}, DecodeCase{"OverlongThree", "\xE0\x83\xA9", 0, 0},
                      DecodeCase{"Surrogate", "\xED\xA0\x80", 0, 0},
                      DecodeCase{"AboveTheLastCodePoint", "\xF4\x90\x80\x80", 0, 0},
                      DecodeCase{"Truncated", "\xE2\x95", 0, 0}, DecodeCase{"StrayContinuation", "\x80", 0, 0},
                      DecodeCase{"BrokenContinuation",
                                 "\xC3"
                                 "A",
                                 0, 0}),
    tabletest::RowName());

struct LocaleCase {
  const char* name;
  const char* lcAll;  // nullptr: unset
  const char* lang;
  bool utf8;
};

class LocaleTest : public ::testing::TestWithParam<LocaleCase> {};

void SetOrUnset(const char* variable, const char* value) {
  if (value) {
    setenv(variable, value, 1);
  } else {
    unsetenv(variable);
  }
}

TEST_P(LocaleTest, NamesUtf8) {
  const LocaleCase& c = GetParam();
  // The values are copied because a later setenv or unsetenv may invalidate the pointer from
  // getenv. The had flags keep a variable that was set but empty apart from one that was unset.
  std::string saved[3];
  const char* names[3] = {"LC_ALL", "LC_CTYPE", "LANG"};
  bool had[3];
  for (int i = 0; i < 3; ++i) {
    const char* v = std::getenv(names[i]);
    had[i] = v != nullptr;
    if (v) saved[i] = v;
  }
  SetOrUnset("LC_ALL", c.lcAll);
  // LC_CTYPE ranks between LC_ALL and LANG, so a value left from the environment of the test run
  // could decide the rows meant to fall through to LANG.
  unsetenv("LC_CTYPE");
  SetOrUnset("LANG", c.lang);
  // This has to stay an EXPECT: a failing ASSERT would return before the loop below restores the
  // environment, which later tests in the same process share.
  EXPECT_EQ(LocaleIsUtf8(), c.utf8);
  for (int i = 0; i < 3; ++i) SetOrUnset(names[i], had[i] ? saved[i].c_str() : nullptr);
}

// PlainC and EmptyFallsToLang show the precedence: LC_ALL set to C wins over a UTF-8 LANG, while
// an empty LC_ALL counts as unset and lets LANG decide.
INSTANTIATE_TEST_SUITE_P(Table, LocaleTest,
                         ::testing::Values(LocaleCase{"CUtf8", "C.UTF-8", nullptr, true},
                                           LocaleCase{"LowerCaseUtf8", "en_US.utf8", nullptr, true},
                                           LocaleCase{"Latin1", "de_DE.ISO-8859-1", nullptr, false},
                                           LocaleCase{"PlainC", "C", "C.UTF-8", false},
                                           LocaleCase{"CodesetAlone", "UTF-8", nullptr, true},
                                           LocaleCase{"EmptyFallsToLang", "", "en_GB.UTF-8", true},
                                           LocaleCase{"NothingSet", nullptr, nullptr, false}),
                         tabletest::RowName());

}  // namespace
