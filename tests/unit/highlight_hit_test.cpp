// The highlight of a search hit: exactly the matched cells in the hit colour, through tabs,
// style codes, links and the margin, cut at column 80; and the hit's first cell as a host
// asks for it, which is the first cell painted.
#include <gtest/gtest.h>

#include "tests/support/case_name.h"
#include "tests/support/reader_run.h"
#include "viewer/screen_questions.h"

namespace {

struct HighlightCase {
  const char* name;
  std::string line;  // the line that holds the hit
  int lineNumber;    // its number (the lines before it are "-")
  uint8_t margin;
  const char* search;
  int firstColumn;    // column of the first pattern cell
  std::string cells;  // from firstColumn: a painted character, or '.' for a cell not painted
};

const HighlightCase kHighlightCases[] = {
    // clang-format off
    {"start of line 3", "abc def", 3, 0, "abc", 1, "abc"},
    {"margin 4 and a tab", "\tabc", 3, 4, "abc", 13, "abc"},
    {"style run before", "x\x10yz\x11" "abc", 3, 0, "abc", 4, "abc"},
    {"link before", "see 1\x0f" "120 and", 3, 0, "and", 7, "and"},
    {"link and tab before", "1\x0f" "12\tabc", 3, 0, "abc", 10, "abc"},
    {"link and tab before, margin 3", "1\x0f" "12\tabc", 3, 3, "abc", 13, "abc"},
    {"through a style code", "a\x04" "b", 3, 0, "ab", 1, "ab"},
    {"through a link", "1\x0f" "120 and", 3, 0, "1 and", 1, "1 and"},
    {"lower case painted as it stands", "say Hello", 3, 0, "HELLO", 5, "Hello"},
    {"style code between marker and digits", "a\x0f\x03" "12 bc", 3, 0, "a bc", 1, "a.. bc"},
    {"after a failed start", "aab ab", 3, 0, "ab", 5, "ab"},
    {"margin 5", "ab", 3, 5, "ab", 6, "ab"},
    {"crossing column 80", std::string(77, 'x') + "abcde", 3, 0, "abcde", 78, "abc"},
    {"beyond column 80", std::string(85, 'x') + "abc", 3, 0, "abc", 1, ""},
    {"line 7 on row 8", "the key", 7, 2, "key", 7, "key"},
    {"line 250 on row 12", "\tthe\x03 key\x04", 250, 1, "the key", 10, "the key"},
    // clang-format on
};

void PrintTo(const HighlightCase& c, std::ostream* os) { *os << c.name; }

class HighlightTest : public ::testing::TestWithParam<HighlightCase> {};

TEST_P(HighlightTest, PaintsExactlyTheMatchedCells) {
  const HighlightCase& c = GetParam();
  std::string text = "#T\r";
  for (int i = 1; i < c.lineNumber; ++i) text += "-\r";
  reader::Open(text + c.line + "\rend\r", c.margin);
  reader::Find(c.search);
  reader::RunToEnd();
  ASSERT_EQ(script::State().HitLine, c.lineNumber);
  int row = c.lineNumber <= 10 ? c.lineNumber + 1 : 12;
  for (int r = 1; r <= 25; ++r) {
    for (int col = 1; col <= 80; ++col) {
      int i = col - c.firstColumn;
      bool painted = r == row && i >= 0 && i < static_cast<int>(c.cells.size()) && c.cells[i] != '.';
      EXPECT_EQ(script::AttrAt(col, r) == 0x1A, painted) << "column " << col << ", row " << r;
      if (painted) {
        EXPECT_EQ(script::CharAt(col, r), static_cast<uint8_t>(c.cells[i])) << "column " << col;
      }
    }
  }
  int firstCell = c.cells.empty() ? -1 : (row - 1) * 80 + c.firstColumn - 1;
  EXPECT_EQ(HitCellOnScreen(script::State()), firstCell);
  EXPECT_EQ(HitPosition(script::State()), static_cast<int32_t>(script::State().HitStart));
}

INSTANTIATE_TEST_SUITE_P(Table, HighlightTest, ::testing::ValuesIn(kHighlightCases), tabletest::RowName());

// In "two key" the word covers columns 5 to 7 of row 3; the cells on both sides must keep the
// normal attribute.
TEST(HighlightTest, MonochromeUsesBlackOnGrey) {
  reader::Open("#T\rone\rtwo key\r", 0, pc::Adapter::Mda);
  reader::Find("key");
  reader::RunToEnd();
  for (int col = 5; col <= 7; ++col) EXPECT_EQ(script::AttrAt(col, 3), 0x70) << col;
  EXPECT_EQ(script::AttrAt(4, 3), 0x07);
  EXPECT_EQ(script::AttrAt(8, 3), 0x07);
}

// The hit's cell follows the page as it stands: none before a search, none once its line has
// left the page, its row again when the page brings it back. Each run starts the reader anew.
TEST(HitCellTest, FollowsThePageOnTheScreen) {
  std::string text = "#T\r";
  for (int i = 1; i <= 60; ++i) text += i == 30 ? "a key\r" : "-\r";
  auto run = [&](const std::vector<uint8_t>& extendedAfterFind, bool find = true) {
    reader::Open(text, 2);
    if (find) reader::Find("key");
    for (uint8_t scan : extendedAfterFind) reader::PressExtended(scan);
    reader::RunToEnd();
  };
  run({}, false);
  EXPECT_EQ(HitCellOnScreen(script::State()), -1);
  EXPECT_EQ(HitPosition(script::State()), -1);
  run({});
  EXPECT_EQ(HitCellOnScreen(script::State()), 11 * 80 + 4) << "line 30 on row 12, after the margin of 2";
  run({keys::kPgDn});
  ASSERT_GT(reader::TopLine(), 30);
  EXPECT_EQ(HitCellOnScreen(script::State()), -1);
  EXPECT_EQ(HitPosition(script::State()), static_cast<int32_t>(script::State().HitStart)) << "the hit stays";
  run({keys::kHome, keys::kDown, keys::kDown, keys::kDown, keys::kDown, keys::kDown, keys::kDown, keys::kDown});
  ASSERT_EQ(reader::TopLine(), 8);
  EXPECT_EQ(HitCellOnScreen(script::State()), 23 * 80 + 4) << "line 30 on row 24";
}

}  // namespace
