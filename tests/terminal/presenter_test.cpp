// The presenter on the emulated PC: exact bytes for a one-line scroll, nothing for an
// unchanged frame, the fill of a scroll with and without background colour erase, the
// cursor, the notice; and the colour and glyph tables.
#include "host/terminal/term/presenter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "host/pc/emulated_pc.h"
#include "host/terminal/term/capabilities.h"
#include "host/terminal/term/cell_style.h"
#include "host/terminal/term/glyphs.h"
#include "machine/pc_interface.h"

namespace terminal {
namespace {

constexpr uint8_t kBody = 0x1B, kStatus = 0x8A;

std::string Visible(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c == 0x1B) {
      out += "\\E";
    } else if (c < 0x20) {
      out += "^" + std::string(1, static_cast<char>(c + 64));
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

void Put(int column, int row, uint8_t attr, const std::string& text) {  // 1-based
  pc::Machine& m = pc::TheMachine();
  for (size_t i = 0; i < text.size(); ++i) {
    int at = ((row - 1) * pc::kColumns + column - 1 + static_cast<int>(i)) * 2;
    m.page[at] = static_cast<uint8_t>(text[i]);
    m.page[at + 1] = attr;
  }
}

void FillRow(int row, uint8_t attr) { Put(1, row, attr, std::string(80, ' ')); }

// Body line n: lines differ in length and letters, as prose does.
std::string LineText(int n) {
  return "Line " + std::to_string(n) + " " + std::string(10 + n % 9, static_cast<char>('a' + n % 26));
}

// A viewer-like page: title, body lines `first`.. on rows 2-24, the position on row 25.
void DrawPage(int first) {
  FillRow(1, kStatus);
  Put(1, 1, kStatus, "Title");
  for (int row = 2; row <= 24; ++row) {
    FillRow(row, kBody);
    Put(1, row, kBody, LineText(first + row - 2));
  }
  FillRow(25, kStatus);
  Put(1, 25, kStatus, " More..");
  char number[8];
  std::snprintf(number, sizeof number, "%4d", first + 22);
  Put(76, 25, kStatus, number);
}

// The console's body scroll: BIOS scroll up or down of rows 2-24 by one, in the body colour.
void ScrollBody(bool up) {
  RegisterBlock r;
  r.ax = up ? 0x0601 : 0x0701;
  r.bx = MakeWord(kBody, 0);
  r.cx = MakeWord(1, 0);
  r.dx = MakeWord(23, 79);
  CallInterrupt(kVideoBios, r);
}

struct Screen {
  Capabilities caps;
  PresentOptions options;
  TerminalState state;

  explicit Screen(const char* term) {
    std::string error;
    EXPECT_TRUE(LoadCapabilities(term, caps, error)) << error;
    options.mode.depth = DepthOf(caps);
    ResetTerminalState(state, 25, 80);
  }
  std::string Present() {
    pc::Machine& m = pc::TheMachine();
    Frame frame;
    BuildFrame(m, options, state.front.rows, state.front.columns, frame);
    std::string out;
    Present(frame, out);
    m.hintCount = 0;
    m.hintsOverflowed = false;
    return out;
  }
  void Present(const Frame& frame, std::string& out) {
    pc::Machine& m = pc::TheMachine();
    terminal::Present(caps, options, frame, m.hints, m.hintsOverflowed ? 0 : m.hintCount, state, out);
  }
};

// The text the presenter believes the terminal shows on a row (1-based).
std::string FrontRow(const TerminalState& state, int row) {
  std::string text;
  for (int c = 0; c < state.front.columns; ++c) text += static_cast<char>(state.front.At(row - 1, c).glyph);
  return text;
}

std::string Padded(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

void PowerOn() {
  pc::ResetMachine(pc::Adapter::Vga);
  pc::TheMachine().blinkEnabled = false;
  pc::TheMachine().cursorTop = 0x20;  // hidden, as the viewer keeps it
}

TEST(PresenterTest, AnUnchangedFrameCostsNothing) {
  PowerOn();
  DrawPage(1);
  Screen s("xterm-256color");
  EXPECT_FALSE(s.Present().empty());
  EXPECT_EQ(Visible(s.Present()), "");
}

TEST(PresenterTest, OneLineScrollIsAScrollInsideTheRegionAndOneRow) {
  PowerOn();
  DrawPage(1);
  Screen s("xterm-256color");
  s.Present();
  ScrollBody(true);
  Put(1, 24, kBody, LineText(24));
  Put(79, 25, kStatus, "4");
  // Background of the freed row, the region, the bottom row, scroll, body colour, the row's
  // characters, the changed digit in the status colours.
  EXPECT_EQ(Visible(s.Present()), "\\E[2;24r\\E[44m\\E[24;1H^J\\E[96m" + LineText(24) + "\\E[25;79H\\E[92m\\E[100m4");
  // The region stays set for the next scroll.
  ScrollBody(true);
  Put(1, 24, kBody, LineText(25));
  Put(79, 25, kStatus, "5");
  EXPECT_EQ(Visible(s.Present()), "\\E[44m\\E[24d^J^M\\E[96m" + LineText(25) + "\\E[25;79H\\E[92m\\E[100m5");
  // Up: a reverse index at the region's top.
  ScrollBody(false);
  Put(1, 2, kBody, LineText(2));
  Put(79, 25, kStatus, "4");
  EXPECT_EQ(Visible(s.Present()), "\\E[44m\\E[2d\\EM^M\\E[96m" + LineText(2) + "\\E[25;79H\\E[92m\\E[100m4");
}

TEST(PresenterTest, WithoutBackgroundColourEraseTheFreedRowIsPainted) {
  PowerOn();
  DrawPage(1);
  Screen s("tmux-256color");
  ASSERT_FALSE(s.caps.bce);
  s.Present();
  ScrollBody(true);
  Put(1, 24, kBody, LineText(24));
  std::string out = s.Present();
  // Attributes off before the scroll, so that any terminal fills with the default colours;
  // then the whole new row in the body colours.
  std::string scroll = s.caps.sgr0 + Param(s.caps.cup, 23, 0) + s.caps.ind;
  EXPECT_EQ(out.find(scroll), Param(s.caps.csr, 1, 23).size()) << Visible(out);
  EXPECT_NE(out.find(LineText(24) + std::string(80 - LineText(24).size(), ' ')), std::string::npos) << Visible(out);
  EXPECT_EQ(FrontRow(s.state, 2), Padded(LineText(2)));
  EXPECT_EQ(s.Present(), "");
}

TEST(PresenterTest, ManyScrollsOfOneRegionBecomeOne) {
  PowerOn();
  DrawPage(1);
  Screen s("xterm-256color");
  s.Present();
  for (int i = 0; i < 3; ++i) ScrollBody(true);
  for (int i = 0; i < 3; ++i) Put(1, 22 + i, kBody, LineText(24 + i));
  std::string out = s.Present();
  bool oneScroll =
      out.find(Param(s.caps.indn, 3)) != std::string::npos || out.find(Param(s.caps.dl, 3)) != std::string::npos;
  EXPECT_TRUE(oneScroll) << Visible(out);
  for (int row = 2; row <= 24; ++row) EXPECT_EQ(FrontRow(s.state, row), Padded(LineText(row + 2)));
  EXPECT_EQ(s.Present(), "");
}

TEST(PresenterTest, OverflowedHintsFallBackToTheDifference) {
  PowerOn();
  DrawPage(1);
  Screen s("xterm-256color");
  s.Present();
  ScrollBody(true);
  pc::TheMachine().hintsOverflowed = true;
  Put(1, 24, kBody, LineText(24));
  std::string out = s.Present();
  EXPECT_EQ(out.find("\x1b[2;24r"), std::string::npos) << Visible(out);
  EXPECT_EQ(FrontRow(s.state, 2), Padded(LineText(2)));
  EXPECT_EQ(FrontRow(s.state, 24), Padded(LineText(24)));
  EXPECT_EQ(s.Present(), "");
}

TEST(PresenterTest, TheCursorShowsOnlyWhenTheEmulatedOneIsVisible) {
  PowerOn();
  DrawPage(1);
  Screen s("xterm-256color");
  EXPECT_NE(s.Present().find(s.caps.civis), std::string::npos);
  pc::Machine& m = pc::TheMachine();
  m.cursorTop = 6;
  m.cursorBottom = 7;
  m.cursorRow = 24;
  m.cursorColumn = 6;
  EXPECT_EQ(Visible(s.Present()), Visible(Param(s.caps.cup, 24, 6) + s.caps.cnorm));
  m.cursorTop = 0x20;
  EXPECT_EQ(Visible(s.Present()), Visible(s.caps.civis));
}

// The notice wrapped at blanks to the width; a word wider than a row is cut, and rows
// beyond the terminal's last are left out.
struct NoticeCase {
  const char* name;
  int rows, columns;
  std::vector<std::string> lines;
};

void PrintTo(const NoticeCase& c, std::ostream* os) { *os << c.name; }

class NoticeTest : public ::testing::TestWithParam<NoticeCase> {};

TEST_P(NoticeTest, WrapsToTheWidth) {
  const NoticeCase& c = GetParam();
  Frame frame;
  BuildNoticeFrame(c.rows, c.columns, frame);
  for (int r = 0; r < c.rows; ++r) {
    std::string row;
    for (int col = 0; col < c.columns; ++col) row += static_cast<char>(frame.grid.At(r, col).glyph);
    std::string want = r < static_cast<int>(c.lines.size()) ? c.lines[r] : "";
    EXPECT_EQ(row, want + std::string(c.columns - want.size(), ' ')) << "row " << r;
  }
  EXPECT_FALSE(frame.cursorVisible);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, NoticeTest,
    ::testing::Values(
        NoticeCase{"OneRowWide",
                   3,
                   100,
                   {"This reader needs a terminal of 80 x 24; this one is 100 x 3. Press Esc to leave."}},
        NoticeCase{
            "Sixty", 20, 60, {"This reader needs a terminal of 80 x 24; this one is 60 x", "20. Press Esc to leave."}},
        NoticeCase{
            "Narrow",
            8,
            12,
            {"This reader", "needs a", "terminal of", "80 x 24;", "this one is", "12 x 8.", "Press Esc to", "leave."}},
        NoticeCase{"FewerRowsThanLines", 2, 12, {"This reader", "needs a"}},
        NoticeCase{"WordWiderThanARow", 11, 3, {"Thi", "s", "rea", "der", "nee", "ds", "a", "ter", "min", "al", "of"}}),
    [](const ::testing::TestParamInfo<NoticeCase>& info) { return info.param.name; });

TEST(PresenterTest, ControlBytesOfTheScreenAreDrawnAsGlyphs) {
  PowerOn();
  std::string controls;
  for (int c = 0; c < 32; ++c) controls += static_cast<char>(c);
  controls += '\x7f';
  controls += '\x9b';  // CSI in 8 bits
  Put(1, 1, 0x07, controls);
  Screen s("xterm-256color");
  std::string out = s.Present();
  // Only the presenter's own escapes: none is followed by a document byte.
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    bool allowed = c >= 0x20 || c == 0x1B || c == '\r' || c == '\n';
    EXPECT_TRUE(allowed) << "control " << int(c) << " in " << Visible(out);
  }
  EXPECT_NE(out.find("\u263a\u263b\u2665"), std::string::npos);
  EXPECT_NE(out.find("\u2302\u00a2"), std::string::npos);
}

// A frame's cells: a NUL and the character of an attribute that hides it are blanks, the
// others keep their byte; a row's content ends after its last cell that shows more than its
// background (a reverse blank does).
TEST(PresenterTest, FrameCellsHideWhatTheAttributeHidesAndNoteWhereContentEnds) {
  struct Case {
    pc::Adapter adapter;
    int row;                                         // 1-based
    std::vector<std::pair<uint8_t, uint8_t>> cells;  // character, attribute from column 1
    std::string glyphs;
    int end;
  };
  const Case cases[] = {
      {pc::Adapter::Mda, 3, {{'a', 0x07}, {'x', 0x00}, {'y', 0x08}, {'z', 0x80}, {0, 0x07}, {'b', 0x0F}}, "a    b", 6},
      {pc::Adapter::Mda, 4, {{'a', 0x07}, {'x', 0x00}, {' ', 0x07}}, "a  ", 1},
      {pc::Adapter::Mda, 5, {{'x', 0x00}, {' ', 0x70}, {0, 0x07}}, "   ", 2},
      {pc::Adapter::Vga, 7, {{'x', 0x00}, {0, 0x1B}, {'q', 0x11}, {' ', 0x1B}}, "x q ", 3},
      {pc::Adapter::Vga, 25, {{0, 0x8A}, {0, 0x07}}, "  ", 0},
  };
  for (const Case& c : cases) {
    pc::ResetMachine(c.adapter);
    pc::TheMachine().blinkEnabled = false;
    for (size_t i = 0; i < c.cells.size(); ++i)
      Put(static_cast<int>(i) + 1, c.row, c.cells[i].second, std::string(1, static_cast<char>(c.cells[i].first)));
    Frame frame;
    PresentOptions options;
    options.mode.adapter = c.adapter;
    BuildFrame(pc::TheMachine(), options, 25, 80, frame);
    std::string got;
    for (size_t i = 0; i < c.cells.size(); ++i)
      got += static_cast<char>(frame.grid.At(c.row - 1, static_cast<int>(i)).glyph);
    EXPECT_EQ(got, c.glyphs) << "row " << c.row;
    EXPECT_EQ(frame.contentEnd[static_cast<size_t>(c.row - 1)], c.end) << "row " << c.row;
  }
}

// --- the colour table ---

struct StyleCase {
  const char* what;
  pc::Adapter adapter;
  bool blink;
  ColorDepth depth;
  uint8_t attr;
  CellStyle style;
  bool hidden;
};

constexpr uint8_t D = kDefaultColor;

const StyleCase kStyles[] = {
    // clang-format off
    {"body 1Bh", pc::Adapter::Vga, false, ColorDepth::Sixteen, 0x1B, {14, 4, 0}, false},
    {"status 8Ah, bright background", pc::Adapter::Vga, false, ColorDepth::Sixteen, 0x8A, {10, 8, 0}, false},
    {"message F0h", pc::Adapter::Vga, false, ColorDepth::Sixteen, 0xF0, {0, 15, 0}, false},
    {"blink on: bit 7 blinks", pc::Adapter::Vga, true, ColorDepth::Sixteen, 0x8A, {10, 0, kBlink}, false},
    {"8 colours: bright fg bold", pc::Adapter::Vga, false, ColorDepth::Eight, 0x1E, {3, 4, kBold}, false},
    {"8 colours: bright bg dark", pc::Adapter::Vga, false, ColorDepth::Eight, 0xCA, {2, 1, kBold}, false},
    // dark grey's twin would be the border's black: reverse video instead
    {"8 colours: dark grey bg reverse", pc::Adapter::Vga, false, ColorDepth::Eight, 0x8A, {2, 0, kBold | kReverse}, false},
    {"CGA like VGA", pc::Adapter::Cga, false, ColorDepth::Sixteen, 0x4F, {15, 1, 0}, false},
    {"mono 07h plain", pc::Adapter::Mda, true, ColorDepth::Sixteen, 0x07, {D, D, 0}, false},
    {"mono 70h reverse", pc::Adapter::Mda, true, ColorDepth::Sixteen, 0x70, {D, D, kReverse}, false},
    {"mono 01h underline", pc::Adapter::Mda, true, ColorDepth::Sixteen, 0x01, {D, D, kUnderline}, false},
    {"mono 09h underline bold", pc::Adapter::Mda, true, ColorDepth::Sixteen, 0x09, {D, D, kUnderline | kBold}, false},
    {"mono 0Fh bold", pc::Adapter::Mda, true, ColorDepth::Sixteen, 0x0F, {D, D, kBold}, false},
    {"mono 87h blink", pc::Adapter::Mda, true, ColorDepth::Sixteen, 0x87, {D, D, kBlink}, false},
    {"mono F0h reverse blink", pc::Adapter::Mda, true, ColorDepth::Sixteen, 0xF0, {D, D, kReverse | kBlink}, false},
    {"mono 00h blank", pc::Adapter::Mda, true, ColorDepth::Sixteen, 0x00, {D, D, 0}, true},
    {"mono 11h: no underline on a background", pc::Adapter::Mda, true, ColorDepth::Sixteen, 0x11, {D, D, 0}, false},
    {"no colours: background as reverse", pc::Adapter::Vga, false, ColorDepth::None, 0x1B, {D, D, kReverse | kBold}, false},
    {"no colours: 07h plain", pc::Adapter::Vga, false, ColorDepth::None, 0x07, {D, D, 0}, false},
    // clang-format on
};

TEST(CellStyleTest, AttributesAsTheTerminalShowsThem) {
  for (const StyleCase& c : kStyles) {
    bool hidden = false;
    CellStyle s = StyleOfAttribute(c.attr, RenderMode{c.adapter, c.blink, c.depth}, hidden);
    EXPECT_EQ(s.fg, c.style.fg) << c.what;
    EXPECT_EQ(s.bg, c.style.bg) << c.what;
    EXPECT_EQ(s.flags, c.style.flags) << c.what;
    EXPECT_EQ(hidden, c.hidden) << c.what;
  }
}

TEST(CellStyleTest, PcColoursMapToTerminalIndexes) {
  const uint8_t expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  EXPECT_EQ(std::memcmp(kTerminalIndex, expected, sizeof expected), 0);
}

// --- the glyph table ---

struct GlyphCase {
  uint8_t code;
  const char* utf8;
  char ascii;
};

const GlyphCase kGlyphRows[] = {
    {0x00, " ", ' '},      {0x01, "\u263a", 'o'}, {0x07, "\u2022", '*'}, {0x18, "\u2191", '^'}, {0x19, "\u2193", 'v'},
    {0x1B, "\u2190", '<'}, {0x41, "A", 'A'},      {0x7F, "\u2302", '^'}, {0x82, "\u00e9", 'e'}, {0xB3, "\u2502", '|'},
    {0xC4, "\u2500", '-'}, {0xDB, "\u2588", '#'}, {0xE1, "\u00df", 'B'}, {0xFF, "\u00a0", ' '},
};

TEST(GlyphTest, CodePage437AndItsStandIns) {
  for (const GlyphCase& c : kGlyphRows) {
    const Glyph& u = GlyphOf(c.code, true);
    EXPECT_EQ(std::string(u.bytes, u.length), c.utf8) << int(c.code);
    const Glyph& a = GlyphOf(c.code, false);
    EXPECT_EQ(std::string(a.bytes, a.length), std::string(1, c.ascii)) << int(c.code);
  }
}

}  // namespace
}  // namespace terminal

namespace terminal {
namespace {

TEST(PresenterTest, NearlyIdenticalLinesArePatchedWhenThatIsCheaperThanAScroll) {
  PowerOn();
  for (int row = 2; row <= 24; ++row) {
    FillRow(row, kBody);
    Put(1, row, kBody, "Line " + std::to_string(row + 8));  // Line 10 to Line 32
  }
  Screen s("tmux-256color");
  s.Present();
  ScrollBody(true);
  Put(1, 24, kBody, "Line 33");
  std::string out = s.Present();
  EXPECT_EQ(out.find(Param(s.caps.csr, 1, 23)), std::string::npos) << Visible(out);
  EXPECT_LT(out.size(), 100u) << Visible(out);  // a scroll and a painted row cost more
  for (int row = 2; row <= 24; ++row) EXPECT_EQ(FrontRow(s.state, row), Padded("Line " + std::to_string(row + 9)));
}

}  // namespace
}  // namespace terminal

namespace terminal {
namespace {

TEST(PresenterTest, BlanksAreErasedWhereThatIsCheaperThanWritingThem) {
  PowerOn();
  DrawPage(1);
  Put(1, 5, kBody, std::string(60, 'x') + "end");
  Screen s("xterm-256color");
  s.Present();
  Put(2, 5, kBody, std::string(59, ' '));  // the middle of the row becomes blank
  FillRow(9, kBody);                       // a whole row becomes blank
  std::string out = s.Present();
  EXPECT_NE(out.find(Param(s.caps.ech, 59)), std::string::npos) << Visible(out);
  EXPECT_NE(out.find(s.caps.el), std::string::npos) << Visible(out);
  EXPECT_LT(out.size(), 40u) << Visible(out);
  EXPECT_EQ(FrontRow(s.state, 5), Padded("x" + std::string(59, ' ') + "end"));
  EXPECT_EQ(FrontRow(s.state, 9), Padded(""));
  EXPECT_EQ(s.Present(), "");
}

}  // namespace
}  // namespace terminal

namespace terminal {
namespace {

// On a terminal that wraps at once (am without xenl) and cannot switch that off, writing the
// bottom right cell would scroll the whole screen: that cell is left alone.
TEST(PresenterTest, TheBottomRightCellIsLeftAloneWhereWritingItWouldScroll) {
  PowerOn();
  DrawPage(1);
  Put(80, 25, kStatus, "Z");
  Screen s("ansi");
  ASSERT_TRUE(s.caps.autoMargins && !s.caps.lateWrap && s.caps.rmam.empty());
  s.Present();
  EXPECT_EQ(FrontRow(s.state, 25)[78], '3');  // the cell before it is drawn
  EXPECT_NE(FrontRow(s.state, 25)[79], 'Z');
  EXPECT_EQ(Visible(s.Present()), "") << "no move to the cell that cannot be drawn";

  Screen vt("vt100");  // late wrap: drawn like any other
  vt.Present();
  EXPECT_EQ(FrontRow(vt.state, 25)[79], 'Z');
}

}  // namespace
}  // namespace terminal
