// Number conversion, the four adapters as detection sees them, and direct screen writing.
#include <gtest/gtest.h>

#include "host/script/script_host.h"
#include "navigate/search_state.h"
#include "screen/adapter.h"
#include "screen/colors.h"
#include "screen/console.h"
#include "screen/numbers.h"
#include "tests/support/document_fixture.h"
#include "viewer/start_up.h"

namespace {

// The length is cast to one byte, so a text of 256 characters would arrive with length 0. The
// texts of these tables are far shorter.
Text T(const std::string& s) {
  return Text(reinterpret_cast<const uint8_t*>(s.data()), static_cast<uint8_t>(s.size()));
}

// The value is 0 in each row that fails, so only errorPos tells a failed "abc" from a parsed "0".
struct ParseCase {
  std::string text;
  int32_t value;
  // 0 when the whole text parsed, else the place of the first bad character, counted from 1 with
  // blanks, sign and $ included. "$100000000" fails at 10, its ninth digit. A text that ends too
  // early gives the place after its end: "-" gives 2.
  int16_t errorPos;
};

TEST(ParseNumberTest, Table) {
  const ParseCase cases[] = {
      {"0", 0, 0},
      {"18", 18, 0},
      {"  42", 42, 0},  // leading blanks skipped
      {"+7", 7, 0},
      {"-5", -5, 0},
      {"007", 7, 0},
      {"$42", 66, 0},  // hexadecimal
      {"$ff", 255, 0},
      {"-$10", -16, 0},
      {"2147483647", 2147483647, 0},
      {"-2147483648", INT32_MIN, 0},
      {"2147483648", 0, 10},  // past the 32-bit range: the digit that overflowed
      {"99999999999", 0, 10},
      {"$FFFFFFFF", -1, 0},  // all 32 bits
      {"$100000000", 0, 10},
      {"", 0, 1},     // empty
      {"   ", 0, 4},  // blanks only: the end is the first bad place
      {"-", 0, 2},
      {"$", 0, 2},
      {"abc", 0, 1},
      {"5x", 0, 2},
      {"12 ", 0, 3},  // trailing blank
      {"1-", 0, 2},
  };
  for (const ParseCase& c : cases) {
    // No row expects -1, so a ParseNumber that left errorPos unset would fail the test.
    int16_t errorPos = -1;
    EXPECT_EQ(ParseNumber(T(c.text), errorPos), c.value) << "text '" << c.text << "'";
    EXPECT_EQ(errorPos, c.errorPos) << "text '" << c.text << "'";
  }
}

TEST(FormatNumberTest, Table) {
  const struct {
    int32_t value;
    // A minimum, not a limit: 12345 in width 3 keeps its five digits, while -5 in width 4 gets two
    // blanks before the sign.
    uint8_t width;
    // nullptr marks the row whose wanted text is built in the loop: 1 in width 73 is 72 blanks and
    // the digit.
    const char* text;
  } cases[] = {{0, 0, "0"},
               {66, 0, "66"},
               {7, 4, "   7"},
               {-5, 0, "-5"},
               {-5, 4, "  -5"},
               {12345, 3, "12345"},
               {INT32_MIN, 0, "-2147483648"},
               {1, 73, nullptr}};
  for (const auto& c : cases) {
    String255 out;
    FormatNumber(c.value, c.width, out);
    std::string got(reinterpret_cast<const char*>(out.chars), out.length);
    std::string want = c.text ? c.text : std::string(72, ' ') + "1";
    EXPECT_EQ(got, want) << c.value << " in width " << int(c.width);
  }
}

// The backquote (0x60) and the brace (0x7B) stand right beside a and z, so a range test that is
// off by one at either end fails here.
TEST(UpperCharTest, OnlyLatinLettersFold) {
  EXPECT_EQ(UpperChar('a'), 'A');
  EXPECT_EQ(UpperChar('z'), 'Z');
  EXPECT_EQ(UpperChar('{'), '{');
  EXPECT_EQ(UpperChar('`'), '`');
  EXPECT_EQ(UpperChar(0x84), 0x84);  // a-umlaut stays
  EXPECT_EQ(UpperChar('A'), 'A');
}

struct AdapterCase {
  pc::Adapter adapter;
  uint8_t kind;
  uint16_t segment;
  bool retraceWait;
  uint8_t cursorTop;
  bool blinkWhileRunning;  // attribute bit 7 blinks while the document is shown
};

class AdapterTest : public ::testing::TestWithParam<AdapterCase> {};

TEST_P(AdapterTest, DetectionColoursAndBlinking) {
  const AdapterCase& c = GetParam();
  script::Reset(c.adapter);
  fixture::SetDocument("#T\rline\r");
  // Starts true, so the rows that expect false pass only if the hook ran and saw blinking off.
  bool blinkSeen = true;
  script::SetOnKeyWait([&] { blinkSeen = pc::TheMachine().blinkEnabled; });
  // Esc ends the run with 0. A run whose keys give out returns -1, so the ASSERT below also shows
  // that Esc was taken.
  script::QueueKey(script::Char(keys::kEsc));
  ASSERT_EQ(script::RunProgram(), 0);
  EXPECT_EQ(Screen.AdapterKind, c.kind);
  EXPECT_EQ(Screen.ScreenSegment, c.segment);
  EXPECT_EQ(Screen.RetraceWait, c.retraceWait);
  EXPECT_EQ(Screen.CursorTopLine, c.cursorTop);
  EXPECT_EQ(pc::TheMachine().cursorTop, c.cursorTop) << "shape after Esc";
  EXPECT_EQ(pc::TheMachine().cursorBottom, c.cursorTop + 1);
  EXPECT_EQ(blinkSeen, c.blinkWhileRunning);
  EXPECT_TRUE(pc::TheMachine().blinkEnabled) << "blinking is back on after Esc";
}

INSTANTIATE_TEST_SUITE_P(Adapters, AdapterTest,
                         ::testing::Values(AdapterCase{pc::Adapter::Mda, 1, 0xB000, false, 12, true},
                                           AdapterCase{pc::Adapter::Cga, 2, 0xB800, true, 6, false},
                                           AdapterCase{pc::Adapter::Ega, 3, 0xB800, false, 6, false},
                                           AdapterCase{pc::Adapter::Vga, 3, 0xB800, false, 6, false}),
                         [](const auto& info) { return pc::AdapterName(info.param.adapter); });

// The shape has its top line, 14, below its bottom line, 0, which the machine counts as no visible
// cursor.
TEST(AdapterTest, CursorOffIsTheSameShapeOnEveryAdapter) {
  for (pc::Adapter a : {pc::Adapter::Mda, pc::Adapter::Cga, pc::Adapter::Ega, pc::Adapter::Vga}) {
    script::Reset(a);
    StartConsole();
    DetectScreen();
    CursorOff();
    EXPECT_EQ(pc::TheMachine().cursorTop, 14);
    EXPECT_EQ(pc::TheMachine().cursorBottom, 0);
    EXPECT_FALSE(pc::CursorVisible(pc::TheMachine()));
  }
}

// Asked straight after the reset, without StartConsole or DetectScreen, so the answer cannot come
// from an earlier detection.
TEST(AdapterTest, EgaAnswersOnlyTheInformationProbe) {
  script::Reset(pc::Adapter::Ega);
  EXPECT_TRUE(HasEgaOrVga());
  script::Reset(pc::Adapter::Cga);
  EXPECT_FALSE(HasEgaOrVga());
  script::Reset(pc::Adapter::Mda);
  EXPECT_FALSE(HasEgaOrVga());
}

// On every adapter: the CGA's writes wait for the retrace cell by cell, the others store a
// run at once; both leave the same cells and mark the same rows.
class WriteAtTest : public ::testing::TestWithParam<pc::Adapter> {
 protected:
  // RunProgram is not called in these tests, so console and detection are started here, after the
  // reset has chosen the adapter they are to find.
  void SetUp() override {
    script::Reset(GetParam());
    StartConsole();
    DetectScreen();
  }
};

TEST_P(WriteAtTest, RunsIntoTheNextRowAndStopsAtTheLastCell) {
  // Columns 75 to 80 take six characters and the other four go on in row 2, so column 5 there must
  // stay blank.
  WriteAt(75, 1, 0x1F, "0123456789");
  EXPECT_EQ(script::TextAt(75, 1, 6), "012345");
  EXPECT_EQ(script::TextAt(1, 2, 4), "6789");
  EXPECT_EQ(script::AttrAt(4, 2), 0x1F);
  EXPECT_EQ(script::CharAt(5, 2), ' ');
  WriteAt(79, 25, 0x70, "abcdef");
  EXPECT_EQ(script::TextAt(79, 25, 2), "ab");
  EXPECT_EQ(script::CharAt(1, 1), ' ') << "nothing wrapped to the top";
  // Row 26 column 1 and row 25 column 81 are the same place, cell 2001 of a screen of 80 x 25 =
  // 2000.
  WriteAt(1, 26, 0x70, "x");
  WriteAt(81, 25, 0x70, "yz");
  EXPECT_EQ(script::TextAt(79, 25, 2), "ab") << "nothing written from past the last cell";
}

TEST_P(WriteAtTest, MarksTheRowsItWrites) {
  pc::Machine& m = pc::TheMachine();
  pc::StartPresentation(m);
  WriteAt(75, 3, 0x1F, "0123456789");  // rows 3 and 4
  // An empty text must not mark its row: origin[6] has to keep 6 in the loop below.
  WriteAt(1, 7, 0x1F, "");
  // Rows count from 0 here and from 1 in WriteAt, so rows 3 and 4 are 2 and 3. An untouched row
  // still names itself as its origin.
  for (int row = 0; row < pc::kRows; ++row)
    EXPECT_EQ(m.rows.origin[row], row == 2 || row == 3 ? pc::kRowChanged : row) << "row " << row + 1;
}

TEST_P(WriteAtTest, LeavesCursorAndColourAlone) {
  MoveCursor(10, 5);
  CurrentColor = 0x13;
  // Fills the last row up to its last cell, where output that moved the cursor would show in the
  // checks below.
  WriteAt(1, 25, 0x70, Replicate(' ', 80));
  EXPECT_EQ(CursorColumn(), 10);
  EXPECT_EQ(CursorRow(), 5);
  EXPECT_EQ(CurrentColor, 0x13);
  WriteAt(1, 1, 0x70, "");
  EXPECT_EQ(script::AttrAt(1, 1), 0x07) << "an empty text writes nothing";
}

INSTANTIATE_TEST_SUITE_P(Adapters, WriteAtTest,
                         ::testing::Values(pc::Adapter::Mda, pc::Adapter::Cga, pc::Adapter::Ega, pc::Adapter::Vga),
                         [](const auto& info) { return pc::AdapterName(info.param); });

// The first argument is the low four bits and the second the high four: 15 and 1 give 1 * 16 + 15
// = 0x1F. A second argument of 15 also sets bit 7, as in 0xF0.
TEST(MakeAttrTest, Values) {
  EXPECT_EQ(MakeAttr(15, 1), 0x1F);
  EXPECT_EQ(MakeAttr(10, 1), 0x1A);
  EXPECT_EQ(MakeAttr(0, 15), 0xF0);
  EXPECT_EQ(MakeAttr(0, 7), 0x70);
  EXPECT_EQ(Replicate('x', 0).length, 0);
  EXPECT_EQ(Replicate('x', 255).length, 255);
}

}  // namespace
