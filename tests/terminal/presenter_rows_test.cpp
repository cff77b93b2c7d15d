// Presentation in proportion to the change: the emulated PC's row marks follow its stores
// and scrolls, and a frame built on the one before from those marks is presented with the
// very bytes of a frame built and compared in full.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "host/pc/emulated_pc.h"
#include "host/terminal/term/capabilities.h"
#include "host/terminal/term/presenter.h"
#include "host/terminal/term/screen_window.h"
#include "machine/pc_interface.h"
#include "tests/support/case_name.h"

namespace terminal {
namespace {

// 0x1B is bright cyan on blue. 0x8A is bright green on dark grey only while blinking is off; with
// it on, bit 7 asks for blinking instead.
constexpr uint8_t kBody = 0x1B, kStatus = 0x8A;

// Goes through MemoryStoreWord rather than into the page array, so that the row marks see each
// store. Row 24, column 76 is offset (24 * 80 + 76) * 2 = 3992. Nothing is clipped: text that
// passes column 79 runs on into the next row.
void Store(int row, int column, uint8_t attr, const std::string& text) {  // 0-based
  for (size_t i = 0; i < text.size(); ++i)
    MemoryStoreWord(0xB800, static_cast<uint16_t>((row * pc::kColumns + column + static_cast<int>(i)) * 2),
                    MakeWord(attr, static_cast<uint8_t>(text[i])));
}

// BIOS video functions 06h (up) and 07h (down). The corners are 0-based and inclusive, `fill` is
// the attribute of the freed rows, and 0 lines clears the whole rectangle.
void ScrollRect(bool up, int lines, int top, int left, int bottom, int right, uint8_t fill) {
  RegisterBlock r;
  r.ax = MakeWord(up ? 0x06 : 0x07, static_cast<uint8_t>(lines));
  r.bx = MakeWord(fill, 0);
  r.cx = MakeWord(static_cast<uint8_t>(top), static_cast<uint8_t>(left));
  r.dx = MakeWord(static_cast<uint8_t>(bottom), static_cast<uint8_t>(right));
  CallInterrupt(kVideoBios, r);
}

void ScrollBody(bool up, int lines) { ScrollRect(up, lines, 1, 0, 23, 79, kBody); }

std::string Line(int n) { return "line " + std::to_string(n) + std::string(static_cast<size_t>(n % 13), 'x'); }

// Each row is blanked before its text, or the end of a longer old line would stay. The status
// number starts at 1000 to keep four digits, which just fill columns 76 to 79.
void DrawPage(int first) {
  Store(0, 0, kStatus, std::string(80, ' '));
  for (int row = 1; row <= 23; ++row) {
    Store(row, 0, kBody, std::string(80, ' '));
    Store(row, 0, kBody, Line(first + row - 1));
  }
  Store(24, 0, kStatus, std::string(80, ' '));
  Store(24, 76, kStatus, std::to_string(1000 + first));
}

// The machine is shared by all tests, so each test here starts with this. Bit 5 of cursorTop
// (0x20) hides the cursor.
void PowerOn() {
  pc::ResetMachine(pc::Adapter::Vga);
  pc::TheMachine().blinkEnabled = false;
  pc::TheMachine().cursorTop = 0x20;
}

// origin[r] is the row of the last presentation whose content row r now shows, or kRowChanged when
// it must be compared afresh.
TEST(RowMarksTest, StoresAndScrollsMarkTheirRows) {
  PowerOn();
  pc::Machine& m = pc::TheMachine();
  pc::StartPresentation(m);
  Store(5, 10, kBody, "x");                   // row 5 changed, then moved up with the body to row 4
  ScrollBody(true, 1);                        // rows 1-22 show rows 2-23, row 23 is freed
  ScrollRect(true, 1, 10, 0, 12, 39, kBody);  // half a row wide: rows 10-12 changed
  Store(24, 79, kStatus, "9");
  std::vector<int> want(pc::kRows);
  for (int r = 0; r < pc::kRows; ++r) want[r] = r;
  // Built in the order of the changes: each row at its own place, then the scroll, then the rows
  // no old row can stand for. Row 4 is among these because the store to row 5 moved up with the
  // body.
  for (int r = 1; r <= 22; ++r) want[r] = r + 1;
  want[4] = want[10] = want[11] = want[12] = want[23] = want[24] = pc::kRowChanged;
  std::vector<int> got(m.rows.origin, m.rows.origin + pc::kRows);
  EXPECT_EQ(got, want);
  ScrollBody(false, 2);  // down by two: rows 3-23 show what rows 1-21 showed
  // Origins add up over scrolls: row 3 takes what row 1 showed, and that had come from row 2.
  EXPECT_EQ(m.rows.origin[3], 2);
  EXPECT_EQ(m.rows.origin[6], pc::kRowChanged);  // the stored row, moved on
  EXPECT_EQ(m.rows.origin[1], pc::kRowChanged);
  ScrollBody(true, 0);  // a clear of the body
  for (int r = 1; r <= 23; ++r) EXPECT_EQ(m.rows.origin[r], pc::kRowChanged) << r;
  EXPECT_EQ(m.rows.origin[0], 0);
  pc::StartPresentation(m);
  EXPECT_EQ(m.rows.origin[7], 7);
  EXPECT_EQ(m.hintCount, 0);
}

// One terminal presented two ways: frames built in full and compared in full, and frames
// built on the one before from the row marks.
struct TwoWays {
  Capabilities caps;
  PresentOptions options;
  // What each way believes its terminal shows. They must start alike, since the bytes sent depend
  // on them.
  TerminalState full, marked;
  // markedFrame has to live from one presentation to the next, because UpdateFrame builds on its
  // old cells.
  Frame fullFrame, markedFrame;
  int rows, columns;  // the terminal's size
  ScreenWindow window;

  TwoWays(const char* term, int terminalRows, int terminalColumns)
      : rows(terminalRows), columns(terminalColumns), window(WindowFor(terminalRows, terminalColumns)) {
    std::string error;
    EXPECT_TRUE(LoadCapabilities(term, caps, error)) << error;
    options.mode.depth = DepthOf(caps);
    Reset();
  }
  // Forgets the terminals but not markedFrame or the machine's row marks, so the next update still
  // builds on the frame before while the screen is unknown.
  void Reset() {
    ResetTerminalState(full, rows, columns);
    ResetTerminalState(marked, rows, columns);
  }
  // Presents the machine's present state both ways and compares bytes, frames and believed
  // screens. A failed ASSERT leaves only this function; the caller goes on with its next step.
  void PresentBoth(const std::string& step) {
    pc::Machine& m = pc::TheMachine();
    pc::ScrollHint hints[pc::kMaxScrollHints];
    // After an overflow the list no longer tells of all the scrolls, so none is passed on and the
    // presenter has just the cells to compare.
    int count = m.hintsOverflowed ? 0 : HintsOnTerminal(m.hints, m.hintCount, window.firstRow, hints, window.top);
    std::string a, b;
    BuildFrame(m, options, rows, columns, fullFrame, window.firstRow);
    Present(caps, options, fullFrame, hints, count, full, a);
    UpdateFrame(m, options, rows, columns, markedFrame, window.firstRow);
    Present(caps, options, markedFrame, hints, count, marked, b);
    // Only after both ways are done: it clears the marks and hints that they read.
    pc::StartPresentation(m);
    EXPECT_EQ(a, b) << step;
    ASSERT_EQ(fullFrame.contentEnd, markedFrame.contentEnd) << step;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        const TermCell &x = fullFrame.grid.At(r, c), &y = markedFrame.grid.At(r, c);
        ASSERT_TRUE(x.glyph == y.glyph && x.style == y.style) << step << ": frame cell " << r << ", " << c;
      }
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        const TermCell &x = full.front.At(r, c), &y = marked.front.At(r, c);
        ASSERT_TRUE(x.glyph == y.glyph && x.style == y.style) << step << ": cell " << r << ", " << c;
      }
  }
};

struct Step {
  const char* name;
  std::function<void()> change;
};

// The steps build on one another: each changes the screen that those before it left, so moving or
// removing one alters what the later ones test.
const Step kSteps[] = {
    {"first page", [] { DrawPage(1); }},
    {"unchanged", [] {}},
    {"one Down",
     [] {
       ScrollBody(true, 1);
       Store(23, 0, kBody, Line(24));
       // Four cells are stored but only the last digit differs from 1001: a marked row may hold
       // mostly unchanged cells.
       Store(24, 76, kStatus, "1002");
     }},
    {"three Downs",
     [] {
       for (int i = 0; i < 3; ++i) {
         ScrollBody(true, 1);
         Store(23, 0, kBody, Line(25 + i));
       }
     }},
    {"one Up",
     [] {
       ScrollBody(false, 1);
       Store(1, 0, kBody, Line(3));
     }},
    {"a store before a scroll",
     [] {
       // The mark must travel with the row: the text stored on row 7 is on row 5 when the frame is
       // built.
       Store(7, 3, 0x4E, "hit");
       ScrollBody(true, 2);
     }},
    {"two regions scrolled two ways",
     [] {
       // Row 11 lies between the regions and stays where it is.
       ScrollRect(true, 1, 1, 0, 10, 79, kBody);
       ScrollRect(false, 2, 12, 0, 23, 79, kBody);
     }},
    {"the top rows down, the lower ones up",
     [] {
       ScrollRect(false, 1, 1, 0, 8, 79, kBody);
       ScrollRect(true, 1, 12, 0, 23, 79, kBody);
     }},
    {"half-width scroll", [] { ScrollRect(false, 2, 5, 10, 15, 49, 0x70); }},
    {"a box",
     [] {
       for (int r = 8; r <= 14; ++r) Store(r, 20, 0x70, std::string(30, '#'));
     }},
    {"the box closed", [] { DrawPage(40); }},
    {"blinking off",
     [] {
       // Changes the meaning of bit 7 in cells that no store touches, such as the top status row,
       // so the row marks alone do not tell of it.
       pc::TheMachine().blinkEnabled = true;
       Store(24, 0, 0xCE, "blink");
     }},
    {"teletype",
     [] {
       // Function 0Eh writes the character in AL, here 'A', at the cursor: a change made by the
       // BIOS and not by Store.
       RegisterBlock r;
       r.ax = 0x0E41;
       CallInterrupt(kVideoBios, r);
     }},
    {"more scrolls than hints",
     [] {
       // Three scrolls more than the hint array has entries, down for i = 0, 3, 6 and so on, up
       // for the others.
       for (int i = 0; i < pc::kMaxScrollHints + 3; ++i) ScrollBody((i % 3) != 0, 1);
     }},
    {"cursor shown",
     [] {
       // No cell changes here, so the new cursor has to reach the frame without any row mark.
       pc::TheMachine().cursorTop = 6;
       pc::TheMachine().cursorRow = 24;
     }},
    {"mode set",
     [] {
       RegisterBlock r;
       r.ax = 0x0003;
       CallInterrupt(kVideoBios, r);
       DrawPage(7);
     }},
};

struct TerminalCase {
  const char* term;
  int rows, columns = 80;
};

class MarkedFramesTest : public testing::TestWithParam<TerminalCase> {};

TEST_P(MarkedFramesTest, SendTheBytesOfFullFrames) {
  PowerOn();
  TwoWays t(GetParam().term, GetParam().rows, GetParam().columns);
  for (const Step& step : kSteps) {
    step.change();
    t.PresentBoth(step.name);
  }
  // A resize, as the host sees one: both start again from an unknown screen.
  t.Reset();
  // The marks and hints describe a move of rows that the terminal is no longer known to show, so
  // neither way may count on them.
  ScrollBody(true, 1);
  t.PresentBoth("after a reset");
}

// Test names must be unique: xterm-256color with 24 rows occurs at 80 and at 101 columns, so a
// width other than 80 joins the name.
std::string TerminalCaseName(const testing::TestParamInfo<TerminalCase>& info) {
  std::string columns = info.param.columns == 80 ? "" : " " + std::to_string(info.param.columns) + " columns";
  return tabletest::CaseName(std::string(info.param.term) + " " + std::to_string(info.param.rows) + " rows" + columns);
}

INSTANTIATE_TEST_SUITE_P(Terminals, MarkedFramesTest,
                         testing::Values(TerminalCase{"xterm-256color", 25}, TerminalCase{"tmux-256color", 25},
                                         TerminalCase{"ansi", 25}, TerminalCase{"vt100", 25},
                                         TerminalCase{"xterm-256color", 24}, TerminalCase{"xterm-256color", 30},
                                         TerminalCase{"xterm-256color", 43, 132},
                                         TerminalCase{"tmux-256color", 30, 100},
                                         TerminalCase{"xterm-256color", 24, 101}, TerminalCase{"vt100", 26, 81}),
                         TerminalCaseName);

// Random words stored over random rows, and scrolls: presenting each frame with the runs of
// changed cells joined across a lone unchanged cell sends the bytes, and leaves the state,
// that presenting them run by run does.
class JoinedRunsTest : public testing::TestWithParam<TerminalCase> {};

TEST_P(JoinedRunsTest, SendTheBytesOfSingleRuns) {
  PowerOn();
  const TerminalCase& tc = GetParam();
  Capabilities caps;
  std::string error;
  ASSERT_TRUE(LoadCapabilities(tc.term, caps, error)) << error;
  PresentOptions options;
  options.mode.depth = DepthOf(caps);
  TerminalState joined, single;
  ResetTerminalState(joined, tc.rows, tc.columns);
  ResetTerminalState(single, tc.rows, tc.columns);
  ScreenWindow window = WindowFor(tc.rows, tc.columns);
  Frame frame;
  // The fixed seed repeats the same changes on each run, so a failing step number can be found
  // again.
  std::mt19937 random(7);
  // Gives 0 to n - 1; n must not be 0. The calls with kColumns - column keep to that, as column is
  // at most kColumns - 1.
  auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  // Attributes that share a background, differ in it, or show on blanks.
  const uint8_t kAttrs[] = {kBody, 0x1E, 0x1B, 0x17, 0x4E, 0x70, 0x07, 0x0F, 0x8A, 0x71};
  // The calls below(12) and below(10) are the sizes of this text without its closing NUL and of
  // kAttrs; change them together.
  const char kLetters[] = "abcdefghij#.";
  for (int step = 0; step < 400; ++step) {
    int row = below(pc::kRows), column = below(pc::kColumns);
    switch (below(6)) {
      case 0: ScrollBody(below(3) != 0, 1 + below(2)); break;
      case 1: Store(row, 0, kBody, std::string(pc::kColumns, ' ')); break;
      case 2: {  // one cell changed, or one blank turned into another's background
        Store(row, column, kAttrs[below(10)], std::string(1, below(2) ? ' ' : kLetters[below(12)]));
        break;
      }
      // Cases 3 to 5, so half of all steps. A single blank over an old blank of the same look is
      // the lone unchanged cell that joins two runs; two blanks, after one word in four, make a
      // wider gap.
      default: {  // words of one or more attributes, one or two blanks apart
        uint8_t attr = kAttrs[below(10)];
        std::string text;
        int words = 1 + below(8);
        for (int i = 0; i < words; ++i) {
          int length = 1 + below(6);
          for (int j = 0; j < length; ++j) text += kLetters[below(12)];
          text += std::string(1 + (below(4) == 0), ' ');
        }
        // Eight words can come to 64 characters; without the cut they would run into the next row,
        // or past the page from row 24.
        text.resize(std::min(text.size(), static_cast<size_t>(pc::kColumns - column)));
        Store(row, column, attr, text);
        if (below(3) == 0) Store(row, column + below(pc::kColumns - column), kAttrs[below(10)], "x");
      }
    }
    // Marks and hints pile up over the skipped steps, since StartPresentation is not reached.
    if (below(2) == 0) continue;  // several changes in one frame
    pc::Machine& m = pc::TheMachine();
    pc::ScrollHint hints[pc::kMaxScrollHints];
    int count = m.hintsOverflowed ? 0 : HintsOnTerminal(m.hints, m.hintCount, window.firstRow, hints, window.top);
    BuildFrame(m, options, tc.rows, tc.columns, frame, window.firstRow);
    std::string a, b;
    Present(caps, options, frame, hints, count, joined, a);
    // A global switch, set for the second presentation only and put back before the assertions,
    // which may leave the test and would otherwise hand it to later ones.
    gRunsOneByOne = true;
    Present(caps, options, frame, hints, count, single, b);
    gRunsOneByOne = false;
    pc::StartPresentation(m);
    ASSERT_EQ(a, b) << "step " << step;
    // Equal bytes are not enough: a difference in the believed attributes or cursor would show
    // only in a later frame.
    ASSERT_TRUE(joined.sgr == single.sgr && joined.sgrKnown == single.sgrKnown) << "step " << step;
    // Where the cursor is unknown, its row and column mean nothing and may differ.
    ASSERT_TRUE(
        joined.cursorKnown == single.cursorKnown &&
        (!joined.cursorKnown || (joined.cursorRow == single.cursorRow && joined.cursorColumn == single.cursorColumn)))
        << "step " << step;
    for (int r = 0; r < tc.rows; ++r)
      for (int c = 0; c < tc.columns; ++c) {
        const TermCell &x = joined.front.At(r, c), &y = single.front.At(r, c);
        ASSERT_TRUE(x.glyph == y.glyph && x.style == y.style) << "step " << step << ": cell " << r << ", " << c;
      }
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, JoinedRunsTest,
                         testing::Values(TerminalCase{"xterm-256color", 25}, TerminalCase{"tmux-256color", 25},
                                         TerminalCase{"ansi", 25}, TerminalCase{"vt100", 25},
                                         TerminalCase{"xterm-256color", 24, 101}, TerminalCase{"linux", 25}),
                         TerminalCaseName);

}  // namespace
}  // namespace terminal
