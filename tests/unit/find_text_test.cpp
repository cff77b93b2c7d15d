// Text search through the keys F and R: found or not and the hit line for a table of texts,
// the page placement, Repeat, the gate, the messages and a search over a full block.
#include "navigate/find_text.h"

#include <gtest/gtest.h>

#include "navigate/search_state.h"
#include "screen/colors.h"
#include "tests/support/case_name.h"
#include "tests/support/reader_run.h"

namespace {

using reader::Find;
using reader::Messages;
using reader::Press;
using reader::RunToEnd;

const char kNotFound[] = "    NOT FOUND   ";  // the message and the blank after it

// Positions count from 1 over the whole text, header and CRs included, so after "#T\r" the body
// starts at 4, and 0 is free to mean "not checked".
struct FindCase {
  const char* name;
  std::string text;  // the whole document
  const char* search;
  uint16_t hitLine;     // 0: not found
  uint16_t lastHitPos;  // checked when found and not 0
};

const FindCase kFindCases[] = {
    // clang-format off
    // Case folding of a to z only.
    {"upper finds lower", "#T\rone\rtwo abc\r", "ABC", 2, 0},
    {"lower finds mixed", "#T\rone\rtwo aBc\r", "abc", 2, 0},
    {"mixed finds upper", "#T\rABC\r", "aBc", 1, 0},
    {"brace is not bracket", "#T\rx{y\r", "x[y", 0, 0},
    {"grave is not at", "#T\rx`y\r", "x@y", 0, 0},
    // The scan never steps back.
    {"ab not in aab", "#T\raab\r", "ab", 0, 0},
    {"ab in xab", "#T\rxab\r", "ab", 1, 6},
    {"later occurrence after a failed start", "#T\raab ab\r", "ab", 1, 9},
    // Style codes are transparent, tabs break.
    {"style code inside", "#T\ra\x04" "b\r", "ab", 1, 6},
    {"several style codes inside", "#T\ra\x03\x10" "b\r", "ab", 1, 7},
    {"tab breaks", "#T\ra\tb\r", "ab", 0, 0},
    {"line end breaks", "#T\ra\rb\r", "ab", 0, 0},
    // Links are passed over as the page hides them.
    {"text through a link", "#T\rsee 1\x0f" "120 and\r", "1 and", 1, 16},
    {"link digits not found", "#T\rsee 1\x0f" "120 and\r", "120", 0, 0},
    {"link with style code before digits", "#T\rx\x0f\x03" "12y\r", "xy", 1, 9},
    {"two links in a row", "#T\ra\x0f" "1\x0f" "2b\r", "ab", 1, 9},
    {"digits of a second link not found", "#T\ra\x0f" "1\x0f" "2b\r", "2b", 0, 0},
    // The body only, from its first character.
    {"first character of the body", "#T\rzed\r", "z", 1, 4},
    {"first character without header", "zed\r", "zed", 1, 3},
    {"header not searched", "#Title\rbody\r", "Title", 0, 0},
    {"match ending the last line", "#T\rone\rtwo\r", "two", 2, 10},
    {"last line without CR", "#T\rone\rtwo", "two", 2, 10},
    {"blank after the text is not the document", "#T\rone\rtwo", "o ", 0, 0},
    {"blank after the final CR is not the document", "#T\rnone\r", " ", 0, 0},
    // clang-format on
};

void PrintTo(const FindCase& c, std::ostream* os) { *os << c.name; }

class FindTableTest : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindTableTest, FoundOrNotAndHitLine) {
  const FindCase& c = GetParam();
  reader::Open(c.text);
  Find(c.search);
  RunToEnd();
  const ViewerState& s = script::State();
  // The list must hold the message exactly once. BottomLine is the top line plus 22 even for these
  // texts of one or two lines, so an unmoved page gives 23.
  if (c.hitLine == 0) {
    EXPECT_EQ(Messages(), std::vector<std::string>{kNotFound});
    EXPECT_EQ(s.BottomLine, 23) << "the page stays";
    return;
  }
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(s.HitLine, c.hitLine);
  if (c.lastHitPos != 0) {
    EXPECT_EQ(s.LastHitPos, c.lastHitPos);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, FindTableTest, ::testing::ValuesIn(kFindCases), tabletest::RowName());

// Every line "row" except line `hit`, which starts with "H".
std::string LinesWithHit(int lines, int hit) {
  std::string text = "#T\r";
  for (int i = 1; i <= lines; ++i) text += std::string(i == hit ? "Hrow " : "row ") + std::to_string(i) + "\r";
  return text;
}

struct PlacementCase {
  int lines, hit;
  int top, row;  // the page's top line and the row of the hit
};

void PrintTo(const PlacementCase& c, std::ostream* os) { *os << "hit in line " << c.hit << " of " << c.lines; }

class PlacementTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PlacementTest, HitLineOnRowTwelveOrItsOwnRow) {
  const PlacementCase& c = GetParam();
  reader::Open(LinesWithHit(c.lines, c.hit));
  Find("h");
  RunToEnd();
  const ViewerState& s = script::State();
  EXPECT_EQ(s.HitLine, c.hit);
  EXPECT_EQ(s.BottomLine, c.top + 22);
  std::string top = (c.top == c.hit ? "Hrow " : "row ") + std::to_string(c.top) + " ";
  EXPECT_EQ(script::TextAt(1, 2, static_cast<int>(top.size())), top) << "top line";
  EXPECT_EQ(script::TextAt(1, c.row, 5), "Hrow ");
  EXPECT_EQ(script::AttrAt(1, c.row), 0x1A) << "the hit is painted";
  // The last text line stands on row lines - top + 2, so blanks begin one row below: top 290 of
  // 300 gives rows 13 to 24. When the text fills the page, the start lies beyond 24 and the loop
  // does not run.
  for (int row = c.lines - c.top + 3; row <= 24; ++row)
    EXPECT_EQ(script::RowText(row), std::string(80, ' ')) << "row " << row << " past the end";
  EXPECT_EQ(script::TextAt(1, 25, 7), c.top + 22 >= c.lines ? " End   " : " More..");
}

INSTANTIATE_TEST_SUITE_P(Table, PlacementTest,
                         ::testing::Values(PlacementCase{300, 5, 1, 6},       // first page
                                           PlacementCase{300, 10, 1, 11},     // last line on its own row
                                           PlacementCase{300, 11, 1, 12},     // first line put on row 12
                                           PlacementCase{300, 30, 20, 12},    // first character of line 30
                                           PlacementCase{300, 250, 240, 12},  // deep in the text
                                           PlacementCase{300, 289, 279, 12},  // the last 12 lines
                                           PlacementCase{300, 300, 290, 12},  // the last line
                                           PlacementCase{5, 5, 1, 6}),
                         [](const auto& info) {
                           return "HitInLine" + std::to_string(info.param.hit) + "Of" +
                                  std::to_string(info.param.lines);
                         });  // a short text

TEST(FindTextTest, PromptOffersThePreviousText) {
  reader::Open(fixture::NumberedLines(40));
  Find("Line 30");
  Press('f');
  std::string prompt, field;
  int waits = 0;
  script::SetOnKeyWait([&] {
    if (++waits == 1 + 7 + 1 + 1 + 1) {  // F, 7 characters, Enter, f, and now inside the field
      prompt = script::TextAt(1, 25, 6);
      field = script::TextAt(7, 25, 28);
      EXPECT_EQ(script::AttrAt(1, 25), 0x1E);
      EXPECT_EQ(script::AttrAt(7, 25), 0x1F);
      EXPECT_EQ(pc::TheMachine().cursorColumn + 1, 14);
    }
  });
  RunToEnd();
  EXPECT_EQ(prompt, "Find: ");
  EXPECT_EQ(field, "Line 30" + std::string(21, ' '));
}

TEST(FindTextTest, RepeatFindsTheNextOccurrenceThenNotFound) {
  reader::Open("#T\rx\rab\rx\rab\r");
  Find("ab");
  Press('r');
  RunToEnd();
  EXPECT_EQ(script::State().HitLine, 4);
  EXPECT_EQ(script::State().LastHitPos, 12);
  EXPECT_TRUE(Messages().empty());

  reader::Open("#T\rx\rab\rx\rab\r");
  Find("ab");
  Press('R');
  Press('R');
  Press('R');
  RunToEnd();
  EXPECT_EQ(Messages(), (std::vector<std::string>{kNotFound, kNotFound})) << "no wrap-around";
  EXPECT_EQ(script::State().LastHitPos, 12);
  EXPECT_EQ(script::State().HitLine, 4);
}

TEST(FindTextTest, FindAfterRepeatsStartsFromTheBodyAgain) {
  reader::Open("#T\rx\rab\rx\rab\r");
  Find("ab");
  Press('R');
  Press('R');
  Find("ab");
  RunToEnd();
  EXPECT_EQ(script::State().HitLine, 2);
  EXPECT_EQ(Messages().size(), 1u);
}

// A print-dialog field left with Enter opens Repeat's gate, yet before any Find there is no
// text to repeat.
TEST(FindTextTest, RepeatBeforeAnyFindDoesNothing) {
  reader::Open(fixture::NumberedLines(40, "pTitle\r"));
  reader::Type("PW\rNN");  // the whole document, the page length 66 taken with Enter, printed
  Press('R');
  RunToEnd();
  EXPECT_TRUE(script::Pauses().empty());
  EXPECT_EQ(script::State().BottomLine, 23);
  EXPECT_EQ(script::TextAt(1, 25, 7), " More..");
}

TEST(FindTextTest, EscKeepsTheOldTextAndStopsRepeat) {
  reader::Open("#T\rab\rab\rab\r");
  Find("ab");
  Press('F');
  reader::Type("zz");
  Press(keys::kEsc);
  Press('R');
  RunToEnd();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(Search.SearchText.chars), Search.SearchText.length), "ab");
  EXPECT_FALSE(script::State().EditAccepted);
  EXPECT_EQ(script::State().HitLine, 1) << "the Repeat after Esc did nothing";
  EXPECT_TRUE(Messages().empty());
}

// Repeat's gate follows the last line edit of any command: the Find prompt, the print
// dialog's page length and its file name. Keys as typed, Esc as \033.
struct GateCase {
  const char* name;
  char flag;  // the header's: 'p' printer only, 'f' printer or file
  const char* keys;
  uint16_t hitLine;  // after the last key, an R
};

const GateCase kGateCases[] = {
    {"page length Esc after Find shuts it", 'p', "Fab\rPW\033R", 1},
    {"file name Esc after Find shuts it", 'f', "Fab\rPFWN\033R", 1},
    {"page length Enter after Find Esc opens it", 'p', "Fab\rF\033PW\rNNR", 2},
    {"Find Esc after page length Enter shuts it", 'p', "Fab\rPW\rNNF\033R", 1},
    {"Find Enter after page length Esc opens it", 'p', "PW\033Fab\rR", 2},
};

void PrintTo(const GateCase& c, std::ostream* os) { *os << c.name; }

class RepeatGateTest : public ::testing::TestWithParam<GateCase> {};

TEST_P(RepeatGateTest, FollowsTheLastLineEdit) {
  const GateCase& c = GetParam();
  reader::Open(std::string(1, c.flag) + "Title\rab\rab\rab\r");
  reader::Type(c.keys);
  RunToEnd();
  EXPECT_EQ(script::State().HitLine, c.hitLine);
  EXPECT_TRUE(Messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Table, RepeatGateTest, ::testing::ValuesIn(kGateCases), tabletest::RowName());

TEST(FindTextTest, ErasedTextAndEnterRestoresTheCommandLineOnly) {
  reader::Open(fixture::NumberedLines(40));
  Find("Line 3");
  Press('F');
  for (int i = 0; i < 6; ++i) Press(keys::kBackspace);
  Press(keys::kEnter);
  RunToEnd();
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(Search.SearchText.length, 0);
  EXPECT_EQ(script::TextAt(17, 25, 19), " <F>ind, <R>epeat, ");
  EXPECT_EQ(script::AttrAt(1, 4), 0x1A) << "the page, with its highlight, was not redrawn";
}

TEST(FindTextTest, NotFoundShowsTheMessageAndKeepsThePage) {
  reader::Open(fixture::NumberedLines(100));
  script::QueueKey(script::Extended(keys::kPgDn));
  Find("Line 50");
  Find("nowhere");
  RunToEnd();
  EXPECT_EQ(Messages(), std::vector<std::string>{kNotFound});
  EXPECT_EQ(script::Pauses(), std::vector<uint16_t>{2000});
  EXPECT_EQ(script::State().BottomLine, 40 + 22);
  EXPECT_EQ(script::State().HitLine, 50);
  EXPECT_EQ(script::AttrAt(1, 12), 0x1A) << "the page was not redrawn";
  EXPECT_EQ(script::TextAt(18, 25, 6), "<F>ind") << "the command line is back";
}

// A search over a block filled to its last character ends at position 20000.
TEST(FindTextTest, FullBlockIsSearchedToItsEnd) {
  // The header and 2855 lines of 7 characters make 19988. Five x then fill the gap before
  // "needle\r", so the last line is "xxxxxneedle", with its final e at 19999 and the CR at 20000.
  std::string text = "#T\r";
  while (text.size() + 7 + 7 <= 20000) text += "abcdef\r";
  text += std::string(20000 - 7 - text.size(), 'x') + "needle\r";
  ASSERT_EQ(text.size(), 20000u);
  reader::Open(text);
  Find("needle");
  RunToEnd();
  const ViewerState& s = script::State();
  EXPECT_EQ(s.HitLine, s.LineCount);
  EXPECT_EQ(s.LastHitPos, 19999);

  reader::Open(text);
  // The first six letters match and the CR at 20000 breaks the seventh; nothing behind the text
  // may complete the match.
  Find("needles");
  RunToEnd();
  EXPECT_EQ(Messages(), std::vector<std::string>{kNotFound});
}

TEST(FindTextTest, MonochromeHitAttribute) {
  reader::Open(fixture::NumberedLines(40), 0, pc::Adapter::Mda);
  Find("Line 3");
  RunToEnd();
  EXPECT_EQ(script::AttrAt(1, 4), 0x70);
  EXPECT_EQ(script::AttrAt(6, 4), 0x70);
  EXPECT_NE(script::AttrAt(7, 4), 0x70);
}

}  // namespace
