// The window of the emulated screen on terminals of 24 and 25 rows, the scroll hints moved
// into it, the terminal title's bytes for each way a terminal takes one, and the built-in
// xterm description against the xterm entry it stands for.
#include <gtest/gtest.h>

#include "host/pc/emulated_pc.h"
#include "host/terminal/term/capabilities.h"
#include "host/terminal/term/presenter.h"
#include "host/terminal/term/screen_window.h"
#include "host/terminal/term/terminal_title.h"
#include "tests/terminal/load_terminal.h"

namespace terminal {
namespace {

// The emulated screen is 25 rows by 80 columns. With 24 rows the window starts at screen row 1, so
// the title row is what goes. Fewer rows, or fewer than 80 columns at either height, do not fit,
// and firstRow is then 0.
TEST(WindowTest, RowsShownBySize) {
  struct {
    int rows, columns;
    bool fits;
    int firstRow;
  } cases[] = {{25, 80, true, 0},  {40, 120, true, 0}, {24, 80, true, 1}, {24, 200, true, 1},
               {23, 80, false, 0}, {24, 79, false, 0}, {25, 79, false, 0}};
  for (const auto& c : cases) {
    ScreenWindow w = WindowFor(c.rows, c.columns);
    EXPECT_EQ(w.fits, c.fits) << c.rows << " x " << c.columns;
    EXPECT_EQ(w.firstRow, c.firstRow) << c.rows << " x " << c.columns;
  }
}

// Centred in whole cells, the odd cell below and to the right; 24 rows only across.
TEST(WindowTest, TheScreenIsCentred) {
  // Each margin is half the spare cells, rounded down: 43 x 132 gives (43 - 25) / 2 = 9 above and
  // (132 - 80) / 2 = 26 at the left. At 24 rows no row is spare, so top stays 0 while left still
  // grows with the width.
  struct {
    int rows, columns;
    int top, left;
  } cases[] = {{25, 80, 0, 0}, {43, 132, 9, 26}, {30, 100, 2, 10}, {26, 81, 0, 0},
               {27, 83, 1, 1}, {24, 100, 0, 10}, {24, 80, 0, 0},   {300, 400, 137, 160}};
  for (const auto& c : cases) {
    ScreenWindow w = WindowFor(c.rows, c.columns);
    EXPECT_EQ(w.top, c.top) << c.rows << " x " << c.columns;
    EXPECT_EQ(w.left, c.left) << c.rows << " x " << c.columns;
  }
}

TEST(WindowTest, TheCentredFrameHasBlackAroundIt) {
  pc::ResetMachine(pc::Adapter::Vga);
  pc::Machine& m = pc::TheMachine();
  // A cell is two bytes of the page, the glyph and then its attribute. In 0x1B the high nibble, 1,
  // is the background.
  for (int i = 0; i < pc::kColumns * pc::kRows; ++i) {
    m.page[i * 2] = 'x';
    m.page[i * 2 + 1] = 0x1B;
  }
  m.page[0] = 'T';                             // row 1, column 1
  m.page[(24 * pc::kColumns + 79) * 2] = 'E';  // row 25, column 80
  m.cursorTop = 6, m.cursorBottom = 7;
  m.cursorRow = 24, m.cursorColumn = 3;
  m.blinkEnabled = false;
  Frame frame;
  BuildFrame(m, PresentOptions{}, 43, 132, frame);
  EXPECT_EQ(frame.grid.At(9, 26).glyph, 'T');
  EXPECT_EQ(frame.grid.At(33, 105).glyph, 'E');
  // Blue is 1 in the PC's attribute but 4 in the terminal's colour order, so the frame holds the
  // converted number.
  EXPECT_EQ(frame.grid.At(9, 26).style.bg, 4) << "the screen's own blue";
  // Two opposite corners of the terminal, and the cells that touch the screen from outside: it
  // covers rows 9 to 33 and columns 26 to 105, so an offset wrong by one shows here.
  for (auto [row, column] : {std::pair{0, 0}, {8, 26}, {9, 25}, {9, 106}, {34, 105}, {42, 131}}) {
    EXPECT_EQ(frame.grid.At(row, column).glyph, ' ') << row << "," << column;
    EXPECT_EQ(frame.grid.At(row, column).style.bg, 0) << "black at " << row << "," << column;
  }
  EXPECT_TRUE(frame.cursorVisible);
  // The cursor moves by the same margins as the text: 24 + 9 = 33 and 3 + 26 = 29.
  EXPECT_EQ(frame.cursorRow, 33);
  EXPECT_EQ(frame.cursorColumn, 29);

  // The machine is still the VGA one from above; only the options name the monochrome adapter, and
  // the margin follows them. The same frame is filled again, so the black left by the first build
  // must be overwritten.
  PresentOptions mono;
  mono.mode.adapter = pc::Adapter::Mda;
  BuildFrame(m, mono, 43, 132, frame);
  EXPECT_EQ(frame.grid.At(0, 0).style.bg, kDefaultColor) << "a monochrome display has no black to show";
}

// Hints of the emulated screen (0-based rows) as rows of a terminal that starts at row 1.
TEST(WindowTest, HintsMoveUpAndAreCutToTheRowsShown) {
  // With the window starting at row 1, rows 1 to 23 become 0 to 22, and the whole screen's top,
  // which would be -1, is cut to 0. A hint is dropped when the rows left are no more than the
  // lines it scrolls: rows 0 to 1 by one leave a single row, with nothing to move within it.
  struct Case {
    const char* what;
    pc::ScrollHint hint;
    bool kept;
    int top, bottom;
  } cases[] = {
      {"the body up", {1, 0, 23, 79, 1, 0x1B}, true, 0, 22},
      {"the body down", {1, 0, 23, 79, -1, 0x1B}, true, 0, 22},
      {"the whole screen", {0, 0, 24, 79, 2, 0x07}, true, 0, 23},
      {"the title row alone", {0, 0, 0, 79, 1, 0x07}, false, 0, 0},
      {"two rows with the title, by one", {0, 0, 1, 79, 1, 0x07}, false, 0, 0},
      {"three rows with the title, by one", {0, 0, 2, 79, -1, 0x07}, true, 0, 1},
  };
  for (const Case& c : cases) {
    pc::ScrollHint out[1];
    int kept = HintsOnTerminal(&c.hint, 1, 1, out);
    ASSERT_EQ(kept, c.kept ? 1 : 0) << c.what;
    // A dropped hint leaves nothing in out to compare.
    if (!c.kept) continue;
    EXPECT_EQ(out[0].top, c.top) << c.what;
    EXPECT_EQ(out[0].bottom, c.bottom) << c.what;
    EXPECT_EQ(out[0].lines, c.hint.lines) << c.what;
  }
  pc::ScrollHint body{1, 0, 23, 79, 1, 0x1B}, out[1];
  ASSERT_EQ(HintsOnTerminal(&body, 1, 0, out), 1);
  EXPECT_EQ(out[0].top, 1) << "a window from the first row keeps the hint";
  // The last argument is the top margin, added after the window's first row is taken off: 1 - 0 +
  // 9 = 10 and 23 - 0 + 9 = 32 here, 1 - 1 + 3 = 3 and 23 - 1 + 3 = 25 below.
  ASSERT_EQ(HintsOnTerminal(&body, 1, 0, out, 9), 1);
  EXPECT_EQ(out[0].top, 10) << "a centred screen moves the hint down";
  EXPECT_EQ(out[0].bottom, 32);
  ASSERT_EQ(HintsOnTerminal(&body, 1, 1, out, 3), 1);
  EXPECT_EQ(out[0].top, 3);
  EXPECT_EQ(out[0].bottom, 25);
}

// The final 1 given to BuildFrame is the first screen row shown, so screen row 1 lands on grid row
// 0 and row 24 on 23. The cursor keeps one shape throughout; its row alone decides whether it is
// visible.
TEST(WindowTest, FrameFromTheSecondRowHidesACursorOnTheTitleRow) {
  pc::ResetMachine(pc::Adapter::Vga);
  pc::Machine& m = pc::TheMachine();
  m.page[0] = 'T';
  m.page[pc::kColumns * 2] = 'B';
  m.page[(24 * pc::kColumns) * 2] = 'S';
  m.cursorTop = 6, m.cursorBottom = 7;
  m.cursorRow = 0, m.cursorColumn = 0;
  Frame frame;
  BuildFrame(m, PresentOptions{}, 24, 80, frame, 1);
  EXPECT_EQ(frame.grid.At(0, 0).glyph, 'B');
  EXPECT_EQ(frame.grid.At(23, 0).glyph, 'S');
  EXPECT_FALSE(frame.cursorVisible);
  m.cursorRow = 24, m.cursorColumn = 5;
  BuildFrame(m, PresentOptions{}, 24, 80, frame, 1);
  EXPECT_TRUE(frame.cursorVisible);
  EXPECT_EQ(frame.cursorRow, 23);
  EXPECT_EQ(frame.cursorColumn, 5);
}

TEST(TitleTest, TheTitleBarAsGlyphsWithoutItsBlanks) {
  pc::ResetMachine(pc::Adapter::Vga);
  pc::Machine& m = pc::TheMachine();
  // Holds ESC, BEL and 0x9B, which a terminal would take as controls: a raw BEL would end the
  // title string early. They must come out as their code page 437 glyphs, or as ASCII look-alikes
  // when the flag is false. Blanks are cut at the ends only.
  std::string row = "  My \x1b]0;x\x07 \x9b guide   ";
  for (size_t i = 0; i < row.size(); ++i) m.page[i * 2] = static_cast<uint8_t>(row[i]);
  EXPECT_EQ(TitleBarText(m, true), "My \u2190]0;x\u2022 \u00a2 guide");
  EXPECT_EQ(TitleBarText(m, false), "My <]0;x* c guide");
}

TEST(TitleTest, BytesForEachWayATerminalTakesATitle) {
  struct {
    const char* term;
    TitleWay way;
    std::string save, set, restore;
  } cases[] = {
      // The title stack puts the user's title back; no empty title wipes it first.
      {"xterm-256color", TitleWay::Xterm, "\x1b[22;0t", "\x1b]2;Doc\x07", "\x1b[23;0t"},
      // tmux keeps the same stack for its pane's title.
      {"tmux-256color", TitleWay::Xterm, "\x1b[22;0t", "\x1b]2;Doc\x07", "\x1b[23;0t"},
      {"tmux", TitleWay::Xterm, "\x1b[22;0t", "\x1b]2;Doc\x07", "\x1b[23;0t"},
      // A status line's strings cannot give back what it showed: the title is left alone.
      {"screen", TitleWay::None, "", "", ""},
      {"screen-256color", TitleWay::None, "", "", ""},
      {"linux", TitleWay::None, "", "", ""},
  };
  for (const auto& c : cases) {
    Capabilities caps = Load(c.term);
    EXPECT_EQ(TitleWayOf(caps), c.way) << c.term;
    EXPECT_EQ(SaveTitle(caps), c.save) << c.term;
    EXPECT_EQ(SetTitle(caps, "Doc"), c.set) << c.term;
    EXPECT_EQ(RestoreTitle(caps), c.restore) << c.term;
  }
  // The name is kept as given, so an unknown one still gets its title by what the description
  // holds.
  EXPECT_EQ(TitleWayOf(BuiltInXterm("no-such-terminal")), TitleWay::Xterm);
}

// The built-in description sends what the xterm entry sends, and knows its keys.
TEST(BuiltInTest, SpeaksAsTheXtermEntry) {
  Capabilities built = BuiltInXterm("kitty"), xterm = Load("xterm-256color");
  EXPECT_EQ(built.name, "kitty");
  EXPECT_EQ(DepthOf(built), ColorDepth::Sixteen);
  // Filled-in strings are compared, not the capabilities themselves, so the two descriptions may
  // write the same sequence differently.
  EXPECT_EQ(Param(built.cup, 4, 9), Param(xterm.cup, 4, 9));
  EXPECT_EQ(Param(built.csr, 1, 23), Param(xterm.csr, 1, 23));
  // The built-in description claims sixteen colours, so the comparison stops at 15 although the
  // entry loaded beside it goes further.
  for (int color = 0; color < 16; ++color) {
    EXPECT_EQ(Param(built.setaf, color), Param(xterm.setaf, color)) << "foreground " << color;
    EXPECT_EQ(Param(built.setab, color), Param(xterm.setab, color)) << "background " << color;
  }
  std::pair<const std::string*, const std::string*> same[] = {
      {&built.el, &xterm.el},       {&built.ind, &xterm.ind},     {&built.ri, &xterm.ri},
      {&built.il1, &xterm.il1},     {&built.dl1, &xterm.dl1},     {&built.smcup, &xterm.smcup},
      {&built.rmcup, &xterm.rmcup}, {&built.civis, &xterm.civis}, {&built.smkx, &xterm.smkx},
      {&built.rmkx, &xterm.rmkx},   {&built.bold, &xterm.bold},   {&built.rev, &xterm.rev},
      {&built.smul, &xterm.smul},   {&built.blink, &xterm.blink}, {&built.cub1, &xterm.cub1},
  };
  for (auto [b, x] : same) EXPECT_EQ(*b, *x);
  EXPECT_EQ(Param(built.ech, 5), Param(xterm.ech, 5));
  EXPECT_EQ(built.bce, xterm.bce);
  EXPECT_EQ(built.autoMargins, xterm.autoMargins);
  EXPECT_EQ(built.lateWrap, xterm.lateWrap);
  // Checked in one direction: each key of the entry must be in the built-in list with the same
  // bytes and the same meaning, in whatever order, while further built-in keys are allowed.
  for (const KeyString& k : xterm.keys) {
    bool found = false;
    for (const KeyString& b : built.keys) found = found || (b.bytes == k.bytes && b.key == k.key);
    EXPECT_TRUE(found) << "key " << static_cast<int>(k.key) << " of the xterm entry";
  }
}

}  // namespace
}  // namespace terminal
