// Code page 437 in a locale's character set: glyphs the set has, stand-ins for the rest, and
// never a byte that an 8-bit terminal takes as a control.
#include "host/terminal/term/locale_text.h"

#include <gtest/gtest.h>

namespace {

struct FormCase {
  const char* name;
  const char* charset;
  std::string expected;  // the forms of 82h (e acute), B0h (light shade), 9Fh (florin), 9Bh (cent)
};

class LocaleFormsTest : public ::testing::TestWithParam<FormCase> {};

TEST_P(LocaleFormsTest, HasTheGlyphOrAStandInAndNoControlByte) {
  const FormCase& c = GetParam();
  terminal::HighForms forms = terminal::FormsIn(c.charset);
  const uint8_t probe[] = {0x82, 0xB0, 0x9F, 0x9B};
  EXPECT_EQ(terminal::WithForms(forms, probe, sizeof probe), c.expected);
  if (std::string(c.charset) == "UTF-8") return;  // continuation bytes are no controls there
  for (int b = 0x80; b <= 0xFF; ++b) {
    ASSERT_FALSE(forms[b - 0x80].empty()) << b;
    for (unsigned char out : forms[b - 0x80]) EXPECT_FALSE(out >= 0x80 && out <= 0x9F) << c.name << " byte " << b;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LocaleFormsTest,
    ::testing::Values(FormCase{"Utf8", "UTF-8", "\u00e9\u2591\u0192\u00a2"},
                      FormCase{"Ascii", "ANSI_X3.4-1968", "e#fc"}, FormCase{"Latin1", "ISO-8859-1", "\xe9#f\xa2"},
                      FormCase{"Windows1252", "CP1252", "\xe9#f\xa2"},  // florin is 83h there: a C1 byte
                      FormCase{"Cp437Itself", "CP437",
                               "e\xb0"
                               "fc"},  // 82h, 9Fh and 9Bh are C1 bytes elsewhere
                      FormCase{"UnknownSet", "NO-SUCH-SET", "e#fc"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
