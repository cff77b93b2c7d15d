// Line-number links and menu picks: a table of links against the top line or the refusal,
// the digit keys on the page, Alt-1 to Alt-9 and Alt-0, and Repeat after a followed link.
#include <gtest/gtest.h>

#include <map>

#include "navigate/search_state.h"
#include "screen/colors.h"
#include "tests/support/case_name.h"
#include "tests/support/reader_run.h"
#include "viewer/screen_questions.h"

namespace {

using reader::Messages;
using reader::Press;
using reader::PressExtended;
using reader::RunToEnd;
using reader::TopLine;

// The codes are consecutive, Alt-1 being 78h and Alt-0 81h. Alt-1 to Alt-3 fall in the range 61h
// to 7Ah that DispatchCode lowers by 20h, while Alt-4 and later codes stay as they are, so the
// tests press keys from both groups.
constexpr uint8_t kAlt0 = 0x81, kAlt1 = 0x78, kAlt4 = 0x7B, kAlt5 = 0x7C;
const char kInvalid[] = "Invalid line number ";

// Lines "row" except those given; a header line first.
std::string Document(int lines, const std::map<int, std::string>& special) {
  // The header is not counted as a line, so key 1 of the map is the first line after it. Keys
  // outside 1 to lines are passed over without notice.
  std::string text = "#T\r";
  for (int i = 1; i <= lines; ++i) {
    auto it = special.find(i);
    text += (it == special.end() ? std::string("row") : it->second) + "\r";
  }
  return text;
}

std::string SearchTextNow() {
  // The text is taken by its stored length, not up to a terminating zero.
  return std::string(reinterpret_cast<const char*>(Search.SearchText.chars), Search.SearchText.length);
}

struct LinkCase {
  const char* name;
  std::string afterMarker;  // what follows the link marker in line 2
  int top;                  // the new top line, 0 for a refusal
  std::string digits;       // Search.SearchText afterwards
};

const LinkCase kLinkCases[] = {
    // clang-format off
    {"line 1", "1", 1, "1"},
    {"LineCount", "60", 60, "60"},
    {"leading zeros", "007", 7, "007"},
    {"zero", "0", 0, "0"},
    {"LineCount + 1", "61", 0, "61"},
    {"a letter after the marker", "x7", 0, ""},
    {"a style code before the digits", "\x03" "12", 0, ""},
    {"past 32 bits", "99999999999", 0, "99999999999"},
    {"would wrap to 1 in 32 bits", "4294967297", 0, "4294967297"},
    {"digits past the 28th dropped", std::string(27, '0') + "5" + "99", 5, std::string(27, '0') + "5"},
    {"28 zeros, the rest dropped", std::string(28, '0') + "12", 0, std::string(28, '0')},
    // clang-format on
};

// GoogleTest finds this overload through the namespace of the type and prints the case name in
// failure messages; it has to stay in the same namespace as LinkCase.
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class FollowLinkTest : public ::testing::TestWithParam<LinkCase> {};

// Alt-1 follows the link in line 2 from the last page.
TEST_P(FollowLinkTest, TopLineOrRefusal) {
  const LinkCase& c = GetParam();
  // The blank before "end" stops the run of digits, so only what the case gives can count as the
  // number.
  reader::Open(Document(60, {{2, "go \x0f" + c.afterMarker + " end"}}));
  PressExtended(keys::kEnd);
  PressExtended(kAlt1);
  RunToEnd();
  // The digits are stored for a refused link as well, so this check comes before the two outcomes
  // part.
  EXPECT_EQ(SearchTextNow(), c.digits);
  if (c.top == 0) {
    EXPECT_EQ(script::State().BottomLine, 60) << "the page stays";
    EXPECT_EQ(script::Bells(), 1u);
    EXPECT_EQ(Messages(), std::vector<std::string>{kInvalid});
    return;
  }
  EXPECT_EQ(TopLine(), c.top);
  EXPECT_EQ(script::Bells(), 0u);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(script::TextAt(1, 2, 4), c.top == 2 ? "go  " : "row ");
  for (int row = 60 - c.top + 3; row <= 24; ++row) EXPECT_EQ(script::RowText(row), std::string(80, ' ')) << row;
}

INSTANTIATE_TEST_SUITE_P(Table, FollowLinkTest, ::testing::ValuesIn(kLinkCases), tabletest::RowName());

struct PickCase {
  const char* name;
  std::map<int, std::string> lines;  // of 80
  uint8_t key;
  int top;  // the new top line, 0: nothing happens
};

const PickCase kPickCases[] = {
    // clang-format off
    {"ordinary digits before the menu line", {{1, "chapter 3 has 3 parts"}, {2, "3 more"}, {4, "3\x0f" "57 menu"}}, '3', 57},
    {"style code between digit and marker", {{4, "3\x10\x0f" "57"}}, '3', 57},
    {"several style codes between", {{4, "3\x10\x04\x0f" "57"}}, '3', 57},
    {"the digit alone: 2 of 12", {{4, "12\x0f" "40"}}, '2', 40},
    {"the digit alone: not 1 of 12", {{4, "12\x0f" "40"}}, '1', 0},
    {"a pick in the last line of the page", {{23, "5\x0f" "50"}}, '5', 50},
    {"a pick just below the page", {{24, "4\x0f" "50"}}, '4', 0},
    {"the first pick in text order", {{3, "7\x0f" "20"}, {5, "7\x0f" "30"}}, '7', 20},
    {"a digit with no link", {{3, "8 items"}}, '8', 0},
    {"a letter between digit and marker", {{3, "6x\x0f" "20"}}, '6', 0},
    // clang-format on
};

void PrintTo(const PickCase& c, std::ostream* os) { *os << c.name; }

class PickOnPageTest : public ::testing::TestWithParam<PickCase> {};

TEST_P(PickOnPageTest, FollowsThePickOnThePage) {
  const PickCase& c = GetParam();
  reader::Open(Document(80, c.lines));
  Press(c.key);
  RunToEnd();
  EXPECT_EQ(TopLine(), c.top == 0 ? 1 : c.top);
  // A digit without a pick is ignored silently, unlike a pick whose link is bad, which rings the
  // bell.
  EXPECT_EQ(script::Bells(), 0u);
  EXPECT_TRUE(Messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Table, PickOnPageTest, ::testing::ValuesIn(kPickCases), tabletest::RowName());

// The pick itself is found, but 999 lies beyond the 80 lines. The bell, the message and the stored
// digits tell this apart from a key that finds no pick.
TEST(PickOnPageTest, BadLinkOnThePageIsRefused) {
  reader::Open(Document(80, {{4,
                              "6\x0f"
                              "999"}}));
  Press('6');
  RunToEnd();
  EXPECT_EQ(TopLine(), 1);
  EXPECT_EQ(script::Bells(), 1u);
  EXPECT_EQ(Messages(), std::vector<std::string>{kInvalid});
  EXPECT_EQ(SearchTextNow(), "999");
}

// The last page of a block filled to its last character: the scan ends at position 20000.
TEST(PickOnPageTest, LastPageOfAFullBlockWithoutPick) {
  std::string text = "#T\r";
  while (text.size() + 4 <= 20000) text += "row\r";
  text += std::string(20000 - 1 - text.size(), 'x') + "\r";
  ASSERT_EQ(text.size(), 20000u);
  reader::Open(text);
  PressExtended(keys::kEnd);
  Press('9');
  RunToEnd();
  // With no pick on the page the scan has to stop at the end of the block and leave the last page
  // where it was.
  EXPECT_EQ(script::State().BottomLine, script::State().LineCount);
  EXPECT_EQ(script::Bells(), 0u);
}

TEST(PickOnPageTest, PageFromAnotherTopLine) {
  reader::Open(Document(80, {{3,
                              "2\x0f"
                              "70"},
                             {30,
                              "2\x0f"
                              "60"}}));
  PressExtended(keys::kPgDn);  // lines 23 to 45
  Press('2');
  RunToEnd();
  EXPECT_EQ(TopLine(), 60) << "line 3 is above the page";
}

// The menu entry under a cell, as a click on the page asks for it: the digit a cell shows
// when a link follows it directly (style codes between), by the page's columns. In the rows,
// '|' stands for the link marker (0Fh) and '~' for a style code (10h).
struct MenuDigitCase {
  const char* name;
  std::string line;  // line 4, on row 5
  uint8_t margin;
  int column, row;
  char digit;  // 0: none
};

const MenuDigitCase kMenuDigitCases[] = {
    {"the digit of an entry", "3|57 menu", 0, 1, 5, '3'},
    {"the blank after it", "3|57 menu", 0, 2, 5, 0},
    {"the same cell a row lower", "3|57 menu", 0, 1, 6, 0},
    {"after the margin", "3|57", 4, 5, 5, '3'},
    {"within the margin", "3|57", 4, 4, 5, 0},
    {"style codes between", "3~~|57", 0, 1, 5, '3'},
    {"a letter between", "6x|20", 0, 1, 5, 0},
    {"the 2 of 12", "12|40", 0, 2, 5, '2'},
    {"not the 1 of 12", "12|40", 0, 1, 5, 0},
    {"after a tab", "x\t5|9", 0, 10, 5, '5'},
    {"within the tab", "x\t5|9", 0, 9, 5, 0},
    {"after a link's hidden digits", "ab|12 7|30", 0, 4, 5, '7'},
    {"zero is no entry", "0|5", 0, 1, 5, 0},
    {"a digit with no link", "8 items", 0, 1, 5, 0},
    {"column 80", std::string(79, '-') + "4|9", 0, 80, 5, '4'},
    {"past column 80", std::string(80, '-') + "4|9", 0, 81, 5, 0},
    {"the title bar", "3|57", 0, 1, 1, 0},
    {"the command line", "3|57", 0, 1, 25, 0},
    {"a margin of the whole row", "3|57", 80, 80, 5, 0},
};

std::string Coded(std::string line) {
  for (char& c : line) c = c == '|' ? '\x0f' : c == '~' ? '\x10' : c;
  return line;
}

void PrintTo(const MenuDigitCase& c, std::ostream* os) { *os << c.name; }

class MenuDigitTest : public ::testing::TestWithParam<MenuDigitCase> {};

TEST_P(MenuDigitTest, TheDigitDrawnThere) {
  const MenuDigitCase& c = GetParam();
  reader::Open(Document(30, {{4, Coded(c.line)}}), c.margin);
  RunToEnd();
  EXPECT_EQ(MenuDigitOnScreen(script::State(), c.column, c.row), static_cast<uint8_t>(c.digit));
  if (c.digit != 0) {
    EXPECT_EQ(script::CharAt(c.column, c.row), static_cast<uint8_t>(c.digit)) << "drawn there";
  }
}

INSTANTIATE_TEST_SUITE_P(Table, MenuDigitTest, ::testing::ValuesIn(kMenuDigitCases), tabletest::RowName());

// The page as it stands: below the last line nothing, and another top line moves the entry.
// Each run starts the reader anew.
TEST(MenuDigitTest, FollowsThePageOnTheScreen) {
  reader::Open(Document(40, {{30, Coded("2|5")}}));
  RunToEnd();
  for (int row = 2; row <= 24; ++row) EXPECT_EQ(MenuDigitOnScreen(script::State(), 1, row), 0) << row;
  reader::Open(Document(40, {{30, Coded("2|5")}}));
  PressExtended(keys::kEnd);  // lines 18 to 40
  RunToEnd();
  EXPECT_EQ(MenuDigitOnScreen(script::State(), 1, 14), '2');
  reader::Open(Document(5, {{5, Coded("2|5")}}));
  RunToEnd();
  EXPECT_EQ(MenuDigitOnScreen(script::State(), 1, 6), '2');
  for (int row = 7; row <= 24; ++row) EXPECT_EQ(MenuDigitOnScreen(script::State(), 1, row), 0) << row;
}

struct MainMenuCase {
  const char* name;
  int line;
  std::string text;   // the line holding the first pick
  int top;            // 0: nothing happens
  int row;            // where the pick's line then stands
  const char* shown;  // the first cells of that row
};

const MainMenuCase kMainMenuCases[] = {
    // clang-format off
    {"pick in the middle of line 20", 20, "menu \x0f" "5", 13, 9, "menu "},
    {"pick at the start of line 20", 20, "\x0f" "5 menu", 12, 10, " menu"},
    {"pick in line 3", 3, "see \x0f" "5", 1, 4, "see  "},
    {"pick in line 8", 8, "see \x0f" "5", 1, 9, "see  "},
    {"pick in line 9", 9, "see \x0f" "5", 2, 9, "see  "},
    {"pick in line LineCount - 2", 58, "see \x0f" "5", 51, 9, "see  "},
    {"pick in line LineCount - 1", 59, "see \x0f" "5", 0, 0, ""},
    {"pick in line LineCount", 60, "see \x0f" "5", 0, 0, ""},
    // clang-format on
};

void PrintTo(const MainMenuCase& c, std::ostream* os) { *os << c.name; }

class MainMenuTest : public ::testing::TestWithParam<MainMenuCase> {};

TEST_P(MainMenuTest, AltZeroShowsThePageOfTheFirstPick) {
  const MainMenuCase& c = GetParam();
  reader::Open(Document(60, {{c.line, c.text}}));
  // Starting on the last page makes a move visible even when the new top line is 1.
  PressExtended(keys::kEnd);
  PressExtended(kAlt0);
  RunToEnd();
  if (c.top == 0) {
    EXPECT_EQ(script::State().BottomLine, 60);
    return;
  }
  EXPECT_EQ(TopLine(), c.top);
  EXPECT_EQ(script::TextAt(1, c.row, 5), c.shown);
  EXPECT_EQ(script::Bells(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, MainMenuTest, ::testing::ValuesIn(kMainMenuCases), tabletest::RowName());

TEST(MenuPickTest, AltDigitsFollowTheirPick) {
  std::map<int, std::string> lines;
  for (int i = 1; i <= 4; ++i) lines[i] = "item \x0f" + std::to_string(10 * i + 20);
  reader::Open(Document(80, lines));
  PressExtended(kAlt4);
  RunToEnd();
  EXPECT_EQ(TopLine(), 60);

  reader::Open(Document(80, lines));
  PressExtended(kAlt5);
  RunToEnd();
  EXPECT_EQ(TopLine(), 1) << "there are four picks";
  EXPECT_EQ(script::Bells(), 0u);
}

TEST(MenuPickTest, NoPicksInTheFirst99LinesMeansNoAltKeys) {
  reader::Open(Document(130, {{100,
                               "late \x0f"
                               "5"}}));
  for (uint8_t key : {kAlt0, kAlt1}) PressExtended(key);
  RunToEnd();
  EXPECT_EQ(TopLine(), 1);
  EXPECT_EQ(script::Bells(), 0u);
}

TEST(LinkSearchTest, RepeatAfterALinkSearchesItsDigits) {
  reader::Open(Document(60, {{1,
                              "menu 3\x0f"
                              "40"},
                             {10, "x 40 y"}}));
  reader::Find("menu");
  Press('3');
  Press('r');
  RunToEnd();
  EXPECT_EQ(script::State().HitLine, 10) << "the link's own digits are passed over";
}

// A Repeat before any hit starts at the body, as a Find does: not in the header.
TEST(LinkSearchTest, RepeatBeforeAnyHitStartsAtTheBody) {
  // substr(3) removes the "#T\r" that Document puts in front, leaving one header. That header
  // contains "40", so a search starting there would stop too early.
  reader::Open("#Title 40\r" + Document(60, {{1,
                                              "menu 3\x0f"
                                              "40"},
                                             {3, "at 40 here"}})
                                   .substr(3));
  reader::Find("nomatch");
  Press('3');
  Press('R');
  RunToEnd();
  // The one message comes from the search for "nomatch"; following the link and repeating add
  // none.
  EXPECT_EQ(Messages().size(), 1u);
  EXPECT_EQ(script::State().HitLine, 3);
  EXPECT_EQ(TopLine(), 1);
}

}  // namespace
