// The paging keys and their alternatives against the page they leave, for documents of
// several lengths; the keys that must do nothing.
#include <gtest/gtest.h>

#include "host/script/script_host.h"
#include "tests/support/document_fixture.h"
#include "viewer/main_loop.h"

namespace {

using script::Char;
using script::Extended;
using script::Key;

// Space is sent as a character and the others as extended codes, the two forms in which keys reach
// the loop.
const Key kDown = Extended(keys::kDown), kUp = Extended(keys::kUp), kPgDn = Extended(keys::kPgDn),
          kPgUp = Extended(keys::kPgUp), kHome = Extended(keys::kHome), kEnd = Extended(keys::kEnd),
          kSpace = Char(keys::kSpace);

struct PagingCase {
  const char* name;
  int lines;
  std::vector<Key> keys;
  int top;  // line on row 2
  bool end;
};

// Body lines "Line n"; a long document uses one-character lines to fit the block.
std::string Document(int lines) {
  // The block holds 20000 characters. 6998 lines of a letter and a CR with the header take 13999,
  // while "Line n" rows would not fit.
  if (lines <= 1000) return fixture::NumberedLines(lines);
  std::string text = "#T\r";
  for (int i = 1; i <= lines; ++i) text += std::string(1, static_cast<char>('a' + i % 26)) + "\r";
  return text;
}

// Has to follow the same rule for line texts as Document. A line past the end gives a blank row,
// and each result is exactly 80 characters, as RowText returns them.
std::string ExpectedRow(int lines, int line) {
  std::string s;
  if (line <= lines)
    s = lines <= 1000 ? "Line " + std::to_string(line) : std::string(1, static_cast<char>('a' + line % 26));
  return (s + std::string(80, ' ')).substr(0, 80);
}

class PagingTest : public ::testing::TestWithParam<PagingCase> {};

TEST_P(PagingTest, LeavesThePageAndPosition) {
  const PagingCase& c = GetParam();
  script::Reset(pc::Adapter::Vga);
  fixture::SetDocument(Document(c.lines));
  script::QueueKeys(c.keys);
  // The run ends with -1 when the queued keys are used up, and with 0 after Esc.
  ASSERT_EQ(script::RunProgram(), -1);
  // The bottom line is top + 22 even when the document is shorter: ten lines still give 23.
  EXPECT_EQ(script::State().BottomLine, c.top + 22);
  for (int row = 2; row <= 24; ++row)
    ASSERT_EQ(script::RowText(row), ExpectedRow(c.lines, c.top + row - 2)) << "row " << row;
  EXPECT_EQ(script::TextAt(1, 25, 7), c.end ? " End   " : " More..");
  char number[8];
  // The status row shows the same bottom line, right-aligned in the four cells from column 76.
  snprintf(number, sizeof number, "%4d", c.top + 22);
  EXPECT_EQ(script::TextAt(76, 25, 4), number);
}

// A page moves by 22 lines, so one line stays in view: from 1 PgDn goes to 23, then 45 and 67, and
// the fourth stops at 78, the last top line for 100 lines (100 - 22). PgUp from the end goes to
// 56. For 6998 lines the last top line is 6976 and PgUp from there gives 6954. The From45 and
// From46 names give the bottom line, not the top.
INSTANTIATE_TEST_SUITE_P(
    Table, PagingTest,
    ::testing::Values(
        PagingCase{"Short_DownSpacePgDnEndDoNothing", 10, {kDown, kSpace, kPgDn, kEnd}, 1, true},
        PagingCase{"Short_UpPgUpHome", 10, {kUp, kPgUp, kHome}, 1, true},
        PagingCase{"Exact23_NothingMoves", 23, {kDown, kPgDn, kEnd, kSpace}, 1, true},
        PagingCase{"Lines24_DownReachesEnd", 24, {kDown}, 2, true},
        PagingCase{"Lines24_SecondDownDoesNothing", 24, {kDown, kDown}, 2, true},
        PagingCase{"Lines24_PgDn", 24, {kPgDn}, 2, true}, PagingCase{"Lines24_End", 24, {kEnd}, 2, true},
        PagingCase{"Lines100_FirstPage", 100, {}, 1, false}, PagingCase{"Lines100_UpOnFirstPage", 100, {kUp}, 1, false},
        PagingCase{"Lines100_PgDn", 100, {kPgDn}, 23, false}, PagingCase{"Lines100_End", 100, {kEnd}, 78, true},
        PagingCase{"Lines100_EndUp", 100, {kEnd, kUp}, 77, false},
        PagingCase{"Lines100_PgDnToTheLastPage", 100, {kPgDn, kPgDn, kPgDn, kPgDn}, 78, true},
        PagingCase{"Lines100_PgUpFrom46", 100, {kPgDn, kDown, kPgUp}, 2, false},
        PagingCase{"Lines100_PgUpFrom45", 100, {kPgDn, kPgUp}, 1, false},
        PagingCase{"Lines100_PgUpFarDown", 100, {kEnd, kPgUp}, 56, false},
        PagingCase{"Lines100_HomeAfterEnd", 100, {kEnd, kHome}, 1, false},
        PagingCase{"Lines100_DownUpDown", 100, {kDown, kDown, kUp, kSpace}, 3, false},
        PagingCase{"Alt_CtrlF10IsHome", 100, {kEnd, Extended(0x67)}, 1, false},
        PagingCase{"Alt_CtrlPgUpIsHome", 100, {kEnd, Extended(0x84)}, 1, false},
        PagingCase{"Alt_AltF9IsDown", 100, {Extended(0x70)}, 2, false},
        PagingCase{"Alt_AltDIsDown", 100, {Extended(0x20)}, 2, false},
        PagingCase{"Alt_AltF10IsPgDn", 100, {Extended(0x71)}, 23, false},
        PagingCase{"Alt_AltF2IsPgUp", 100, {kPgDn, kDown, Extended(0x69)}, 2, false},
        PagingCase{"Alt_AltF8IsEnd", 100, {Extended(0x6F)}, 78, true},
        PagingCase{"Alt_ShiftF3IsEnd", 100, {Extended(0x56)}, 78, true},
        PagingCase{"Alt_CtrlPgDnIsEnd", 100, {Extended(0x76)}, 78, true},
        PagingCase{"Alt_AltF1IsUp", 100, {kEnd, Extended(0x68)}, 77, false},
        PagingCase{"Inert_PlainH", 100, {kDown, Char('h'), Char('H')}, 2, false},
        PagingCase{"Inert_AltBracket", 100, {kDown, Extended(keys::kAltCloseBracket)}, 2, false},
        PagingCase{"Inert_PWithoutPermission", 100, {kDown, Char('p')}, 2, false},
        PagingCase{"Full_End", 6998, {kEnd}, 6976, true}, PagingCase{"Full_EndPgUp", 6998, {kEnd, kPgUp}, 6954, false},
        PagingCase{"Full_PgDn", 6998, {kPgDn, kPgDn}, 45, false}),
    [](const auto& info) { return info.param.name; });

// The folding of scan codes as the loop dispatches them: exactly 61h to 7Ah act as the code
// 20h below, as the upper-casing of characters would have it.
TEST(PagingTest, OnlyScanCodes61hTo7AhFold) {
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
  // For example, 68h becomes 48h, which makes Alt-F1 act as Up, while 7Bh is left alone.
  for (int scan = 0; scan <= 0xFF; ++scan) {
    int expected = scan >= 0x61 && scan <= 0x7A ? scan - 0x20 : scan;
    EXPECT_EQ(DispatchCode(KeyCode{static_cast<uint8_t>(scan), true}), expected) << "scan " << scan;
  }
}

TEST(PagingTest, EscFromAnyPageEndsWithExitZero) {
  script::Reset(pc::Adapter::Vga);
  fixture::SetDocument(Document(100));
  script::QueueKeys({kEnd, kUp, Char(27)});
  EXPECT_EQ(script::RunProgram(), 0);
  // Leaving has to clear the screen: the row is blank and its attribute is 07h, light grey on
  // black.
  EXPECT_EQ(script::RowText(12), std::string(80, ' '));
  EXPECT_EQ(script::AttrAt(40, 12), 0x07);
}

TEST(PagingTest, DownScrollsTheBodyAndDrawsOneRow) {
  script::Reset(pc::Adapter::Vga);
  fixture::SetDocument(Document(100));
  script::QueueKeys({kDown});
  int hintsSeen = -1;
  int waits = 0;
  script::SetOnKeyWait([&] {
    // The first wait comes after the opening page is drawn and the second once Down has been
    // handled, so the count read here is that of the one key.
    if (++waits == 2) hintsSeen = pc::TheMachine().hintCount;
  });
  ASSERT_EQ(script::RunProgram(), -1);
  ASSERT_EQ(hintsSeen, 1);
  const pc::ScrollHint& h = pc::TheMachine().hints[0];
  // Hint rows count from 0, so 1 to 23 are the body rows 2 to 24 of the other checks; the title
  // and status rows stay out of the scroll.
  EXPECT_EQ(h.top, 1);
  EXPECT_EQ(h.bottom, 23);
  EXPECT_EQ(h.lines, 1);
}

}  // namespace

namespace {

// A link to line 95 of 100 shows a page that runs past the end; Up then brings line 94 on
// top and the blank rows move down with the scroll.
TEST(PagingTest, UpOnAPagePastTheEnd) {
  std::string text =
      "#T\rgo 1\x0f"
      "95\r";
  for (int i = 2; i <= 100; ++i) text += "Line " + std::to_string(i) + "\r";
  script::Reset(pc::Adapter::Vga);
  fixture::SetDocument(text);
  script::QueueKeys({Char('1'), kUp});
  ASSERT_EQ(script::RunProgram(), -1);
  EXPECT_EQ(script::State().BottomLine, 116);
  EXPECT_EQ(script::RowText(2), ExpectedRow(100, 94));
  EXPECT_EQ(script::RowText(8), ExpectedRow(100, 100));
  for (int row = 9; row <= 24; ++row) EXPECT_EQ(script::RowText(row), std::string(80, ' ')) << "row " << row;
  EXPECT_EQ(script::TextAt(1, 25, 7), " End   ");
}

}  // namespace
