// Page rendering checked cell by cell: title bar, body rows with styles, links, tabs,
// margins and wide lines, the command line and the position fields.
#include <gtest/gtest.h>

#include "host/script/script_host.h"
#include "tests/support/document_fixture.h"

namespace {

constexpr uint8_t kStatus = 0x8A, kNormal = 0x1B, kHigh = 0x1E;  // the shipped block colours

// Runs the reader on the document until the keys run out.
void Show(const std::string& text, uint8_t margin = 0, std::vector<script::Key> keys = {}) {
  script::Reset(pc::Adapter::Vga);
  fixture::SetDocument(text, margin);
  script::QueueKeys(keys);
  ASSERT_EQ(script::RunProgram(), -1);
}

// The attributes of a row as one letter a cell: N normal, H highlight, S status, ? other.
std::string AttrRow(int row) {
  std::string s;
  for (int col = 1; col <= 80; ++col) {
    uint8_t a = script::AttrAt(col, row);
    s += a == kNormal ? 'N' : a == kHigh ? 'H' : a == kStatus ? 'S' : '?';
  }
  return s;
}

std::string Padded(const std::string& s) { return (s + std::string(80, ' ')).substr(0, 80); }

TEST(TitleBarTest, ShowsTitleInStatusColourWithBlankLastColumn) {
  Show("#My\tTitle\rbody\r");
  EXPECT_EQ(script::RowText(1), Padded("My        Title"));
  EXPECT_EQ(AttrRow(1), std::string(80, 'S'));
}

TEST(TitleBarTest, LongTitleShowsItsFirst79Columns) {
  std::string title(85, 'x');
  Show("#" + title + "\rbody\r");
  EXPECT_EQ(script::RowText(1), std::string(79, 'x') + " ");
  EXPECT_EQ(script::RowText(2), Padded("body")) << "nothing of the title ran into row 2";
}

TEST(TitleBarTest, NoHeaderLeavesRowOneBlank) {
  Show("body\r");
  EXPECT_EQ(script::RowText(1), std::string(80, ' '));
  EXPECT_EQ(script::AttrAt(1, 1), 0x07);
  EXPECT_EQ(script::RowText(2), Padded("body"));
}

std::string CommandLine(bool print) {
  std::string s = std::string(" More..") + " " + (print ? "<P>rint, " : "         ") + "<F>ind, <R>epeat, F1: Help, " +
                  "\x18/\x19,PgUp/Dn,Hm/End, Esc: quit ";
  return s;
}

TEST(CommandLineTest, CellByCellWithAndWithoutPrint) {
  for (const char* flag : {"#", "p", "f"}) {
    Show(std::string(flag) + "T\r" + fixture::NumberedLines(30, ""));
    bool print = flag[0] != '#';
    EXPECT_EQ(script::RowText(25), CommandLine(print) + "  23 ") << "flag " << flag;
    EXPECT_EQ(script::TextAt(1, 25, 7), " More..");
    EXPECT_EQ(AttrRow(25), std::string(80, 'S'));
    EXPECT_EQ(script::CharAt(46, 25), 24);
    EXPECT_EQ(script::CharAt(48, 25), 25);
  }
}

// After each key the number stands in columns 76 to 79 in the status colour and the cursor
// after it, where the console writes next (a Ctrl-Break's "^C"); the rows that a scroll
// frees are still drawn in the body's colour.
TEST(CommandLineTest, PositionAfterScrollsLeavesTheCursorAfterTheNumber) {
  using script::Extended;
  Show(fixture::NumberedLines(30), 0, {Extended(0x50), Extended(0x50), Extended(0x48)});
  EXPECT_EQ(script::TextAt(1, 25, 7), " More..");
  EXPECT_EQ(script::TextAt(76, 25, 5), "  24 ");
  EXPECT_EQ(AttrRow(25), std::string(80, 'S'));
  EXPECT_EQ(script::RowText(2), Padded("Line 2"));
  EXPECT_EQ(AttrRow(2), std::string(80, 'N'));
  EXPECT_EQ(script::RowText(24), Padded("Line 24"));
  EXPECT_EQ(pc::TheMachine().cursorColumn + 1, 80);
  EXPECT_EQ(pc::TheMachine().cursorRow + 1, 25);
}

TEST(CommandLineTest, EndOfShortDocument) {
  Show(fixture::NumberedLines(10));
  EXPECT_EQ(script::TextAt(1, 25, 7), " End   ");
  EXPECT_EQ(script::TextAt(76, 25, 5), "  23 ");
}

TEST(BodyTest, StyleRunCarriesIntoFollowingRowsAndPageStartsNormal) {
  Show(
      "#T\rab\x03"
      "cd\ref\x04gh\r\x06on\r",
      0);
  EXPECT_EQ(script::RowText(2), Padded("abcd"));
  EXPECT_EQ(AttrRow(2), "NN" + std::string(78, 'H'));
  EXPECT_EQ(AttrRow(3), "HH" + std::string(78, 'N'));
  EXPECT_EQ(AttrRow(4), std::string(80, 'H'));
  EXPECT_EQ(AttrRow(5), std::string(80, 'H')) << "rows past the end in CurrentColor";
}

TEST(BodyTest, LinksAreHiddenAndMarkerBeforeLetterHidesOnlyItself) {
  Show(
      "#T\rsee 1\x0f"
      "12 and\rx\x0f"
      "abc\r");
  EXPECT_EQ(script::RowText(2), Padded("see 1 and"));
  EXPECT_EQ(script::RowText(3), Padded("xabc"));
}

TEST(BodyTest, FullRowLineAndTabAtColumn75) {
  std::string full(80, 'f');
  Show("#T\r" + full + "\r" + std::string(74, 't') + "\t\rnext\r");
  EXPECT_EQ(script::RowText(2), full);
  EXPECT_EQ(script::RowText(3), std::string(74, 't') + "      ");
  EXPECT_EQ(script::RowText(4), Padded("next"));
}

TEST(BodyTest, MarginOfFiveBeforeEveryRow) {
  Show("#T\rone\r\x03two\r", 5);
  EXPECT_EQ(script::RowText(2), Padded("     one"));
  EXPECT_EQ(AttrRow(3), std::string(5, 'N') + std::string(75, 'H'));
  EXPECT_EQ(AttrRow(4).substr(0, 5), "HHHHH") << "the open run colours the next margin";
  EXPECT_EQ(script::RowText(10), std::string(80, ' '));
}

TEST(BodyTest, WideLineShowsItsStartAndTheNextRowTheNextLine) {
  std::string wide = std::string(80, 'w') + "REST";
  std::string text = "#T\r" + wide + "\r";
  for (int i = 2; i <= 60; ++i) text += "Line " + std::to_string(i) + "\r";
  Show(text, 0, {script::Extended(keys::kDown), script::Extended(keys::kPgDn)});
  // After Down the page starts at line 2; PgDn makes line 24 the top line.
  EXPECT_EQ(script::RowText(2), Padded("Line 24"));
  EXPECT_EQ(script::State().BottomLine, 46);
  script::Reset(pc::Adapter::Vga);
  fixture::SetDocument(text);
  ASSERT_EQ(script::RunProgram(), -1);
  EXPECT_EQ(script::RowText(2), std::string(80, 'w'));
  EXPECT_EQ(script::RowText(3), Padded("Line 2"));
}

TEST(BodyTest, LastLineWithoutCrShowsWhole) {
  Show("#T\rfirst\rlast");
  EXPECT_EQ(script::RowText(3), Padded("last"));
  EXPECT_EQ(script::State().LineCount, 2);
}

TEST(BodyTest, ControlBytesShowAsCells) {
  Show("#T\r\x1b[2J\x07\x01\x7f\xff\r");
  EXPECT_EQ(script::TextAt(1, 2, 8), "\x1b[2J\x07\x01\x7f\xff");
}

}  // namespace
