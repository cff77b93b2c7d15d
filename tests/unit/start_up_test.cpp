// Start-up and shut-down on the test host: the colour parameter, the colours per adapter,
// the screen after Esc.
#include <gtest/gtest.h>

#include "host/script/script_host.h"
#include "navigate/search_state.h"
#include "screen/adapter.h"
#include "screen/colors.h"
#include "tests/support/document_fixture.h"

namespace {

using script::Char;

// An exitCode of 2 marks a refused argument. The test then returns before it compares colours, so
// the zeros in those rows are filler and not expected values.
struct ColorCase {
  const char* name;
  std::vector<std::string> args;
  int exitCode;  // after Esc, or the refusal
  uint8_t normal, highlight, status;
};

class ColorParameterTest : public ::testing::TestWithParam<ColorCase> {};

TEST_P(ColorParameterTest, SelectsSchemeOrRefuses) {
  const ColorCase& c = GetParam();
  script::Reset(pc::Adapter::Vga);
  fixture::SetDocument(fixture::NumberedLines(5));
  script::SetArguments(c.args);
  // The key has to be queued before RunProgram is called: it ends an accepted run, and after a
  // refusal it is the one key that must still be waiting.
  script::QueueKey(Char(keys::kEsc));
  EXPECT_EQ(script::RunProgram(), c.exitCode);
  if (c.exitCode == 2) {
    // The 19 is the length of the expected message, so a new wording has to change both.
    EXPECT_EQ(script::TextAt(1, 2, 19), "Valid colours 0..18");
    EXPECT_EQ(script::PendingKeys(), 1u) << "refused before any key was read";
    return;
  }
  EXPECT_EQ(Colors.NormalColor, c.normal);
  EXPECT_EQ(Colors.HighlightColor, c.highlight);
  EXPECT_EQ(Colors.StatusColor, c.status);
}

// 18 and 19 stand on either side of the upper bound. +7 and 007 expect the same three colours,
// since both must read as scheme 7. Two arguments must give the block's colours, just as none
// does.
INSTANTIATE_TEST_SUITE_P(Table, ColorParameterTest,
                         ::testing::Values(ColorCase{"Zero", {"0"}, 0, 0x07, 0x0E, 0x70},       // first scheme
                                           ColorCase{"Eighteen", {"18"}, 0, 0x6E, 0x6F, 0x40},  // last scheme
                                           ColorCase{"Nineteen", {"19"}, 2, 0, 0, 0},           // one past the table
                                           ColorCase{"Negative", {"-1"}, 2, 0, 0, 0},           // negative
                                           ColorCase{"Letters", {"abc"}, 2, 0, 0, 0},           // not a number
                                           ColorCase{"TrailingJunk", {"5x"}, 2, 0, 0, 0},       // trailing junk
                                           ColorCase{"Sign", {"+7"}, 0, 0x0E, 0x0F, 0x1F},      // sign
                                           ColorCase{"LeadingZeros", {"007"}, 0, 0x0E, 0x0F, 0x1F},   // leading zeros
                                           ColorCase{"Hexadecimal", {"$A"}, 0, 0x1F, 0x1E, 0x90},     // hexadecimal 10
                                           ColorCase{"Past32Bits", {"99999999999"}, 2, 0, 0, 0},      // past 32 bits
                                           ColorCase{"TwoIgnored", {"3", "4"}, 0, 0x1B, 0x1E, 0x8A},  // two: ignored
                                           ColorCase{"NoneUsesBlock", {}, 0, 0x1B, 0x1E, 0x8A}),  // none: block colours
                         [](const auto& info) { return info.param.name; });

// No argument is set here, as in the row NoneUsesBlock, yet the 0x07 and 0x70 of the row Zero are
// expected instead of the block's 0x1B and 0x8A: the adapter decides.
TEST(StartUpTest, MonochromeUsesSchemeZeroAndEscBlanksTheScreen) {
  script::Reset(pc::Adapter::Mda);
  fixture::SetDocument(fixture::NumberedLines(5));
  script::QueueKey(Char(keys::kEsc));
  EXPECT_EQ(script::RunProgram(), 0);
  EXPECT_EQ(Colors.NormalColor, 0x07);
  EXPECT_EQ(Colors.StatusColor, 0x70);
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(script::RowText(row), std::string(80, ' '));
    // ASSERT ends the test at the first wrong cell; EXPECT could report up to 2000 of them.
    for (int col = 1; col <= 80; ++col) ASSERT_EQ(script::AttrAt(col, row), 0x07);
  }
  const pc::Machine& m = pc::TheMachine();
  // The machine's cursor fields count from 0, while the rows and columns above count from 1, so 0
  // and 0 mean the top left corner.
  EXPECT_EQ(m.cursorColumn, 0);
  EXPECT_EQ(m.cursorRow, 0);
  EXPECT_TRUE(pc::CursorVisible(m));
  EXPECT_EQ(m.cursorTop, 12);
}

}  // namespace
