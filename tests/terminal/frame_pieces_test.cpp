// Frames in pieces for a slow line: a frame within the budget goes out as Present sends it;
// a larger one a few rows at a time, each piece a difference against what the terminal shows,
// going round the screen, until the terminal shows the frame.
#include "host/terminal/term/frame_pieces.h"

#include <gtest/gtest.h>

#include <string>

#include "host/pc/emulated_pc.h"
#include "host/terminal/term/capabilities.h"
#include "host/terminal/term/presenter.h"
#include "machine/pc_interface.h"

namespace terminal {
namespace {

constexpr uint8_t kBody = 0x1B, kStatus = 0x8A;

void Put(int row, uint8_t attr, const std::string& text) {  // 0-based row, from column 0
  pc::Machine& m = pc::TheMachine();
  for (int c = 0; c < pc::kColumns; ++c) {
    int at = (row * pc::kColumns + c) * 2;
    m.page[at] = static_cast<uint8_t>(static_cast<size_t>(c) < text.size() ? text[static_cast<size_t>(c)] : ' ');
    m.page[at + 1] = attr;
  }
}

// A page of full rows, as a text folded to the screen's width gives: title, body rows 1-23
// from line `first`, the line number on the last row.
void DensePage(int first) {
  Put(0, kStatus, "Title");
  for (int row = 1; row <= 23; ++row) {
    std::string line = "Line " + std::to_string(first + row - 1) + " ";
    while (line.size() < 79) line += static_cast<char>('a' + (first + row + static_cast<int>(line.size())) % 26);
    Put(row, kBody, line);
  }
  Put(24, kStatus, std::string(75, ' ') + std::to_string(first + 22));
}

void OneLineDown(int first) {  // the body scrolled up by one, the new line and number
  RegisterBlock r;
  r.ax = 0x0601;
  r.bx = MakeWord(kBody, 0);
  r.cx = MakeWord(1, 0);
  r.dx = MakeWord(23, 79);
  CallInterrupt(kVideoBios, r);
  DensePage(first);  // the same cells a Down leaves
}

struct Line {
  Capabilities caps;
  PresentOptions options;
  TerminalState state;
  Frame frame;

  Line() {
    std::string error;
    EXPECT_TRUE(LoadCapabilities("xterm-256color", caps, error)) << error;
    options.mode.depth = DepthOf(caps);
    ResetTerminalState(state, 25, 80);
  }
  void Build() { BuildFrame(pc::TheMachine(), options, 25, 80, frame); }
  const pc::ScrollHint* Hints() const { return pc::TheMachine().hints; }
  int HintCount() const { return pc::TheMachine().hintsOverflowed ? 0 : pc::TheMachine().hintCount; }
  bool Piece(size_t budget, int& nextRow, std::string& out) {
    Build();
    bool whole = PresentPiece(caps, options, frame, Hints(), HintCount(), budget, budget, nextRow, state, out);
    pc::StartPresentation(pc::TheMachine());
    return whole;
  }
  // The row as the frame has it; a blank shows only its background.
  bool RowShown(int row) const {
    for (int c = 0; c < 80; ++c) {
      const TermCell &shown = state.front.At(row, c), &want = frame.grid.At(row, c);
      if (shown.glyph != want.glyph || shown.style.bg != want.style.bg) return false;
      if (want.glyph != ' ' && !(shown.style == want.style)) return false;
    }
    return true;
  }
};

void PowerOn() {
  pc::ResetMachine(pc::Adapter::Vga);
  pc::TheMachine().blinkEnabled = false;
  pc::TheMachine().cursorTop = 0x20;  // hidden, as the viewer keeps it
}

// Within the budget, and on a terminal whose content is not known, the very bytes and state
// of Present.
TEST(FramePiecesTest, AFrameThatFitsOrAnUnknownScreenIsPresentedWhole) {
  struct Case {
    const char* name;
    bool firstShown;  // the first page presented before the step
    size_t budget;
  } cases[] = {{"the first screen, over the budget", false, 100},
               {"one Down, within the budget", true, 400},
               {"one Down, the budget exactly", true, 0}};
  for (const Case& k : cases) {
    PowerOn();
    DensePage(1);
    Line a, b;
    std::string outA, outB;
    if (k.firstShown) {
      a.Build();
      Present(a.caps, a.options, a.frame, nullptr, 0, a.state, outA);
      b.state = a.state;
      pc::StartPresentation(pc::TheMachine());
      OneLineDown(2);
      outA.clear();
    }
    a.Build();
    Present(a.caps, a.options, a.frame, a.Hints(), a.HintCount(), a.state, outA);
    size_t budget = k.budget == 0 ? outA.size() : k.budget;
    int nextRow = 7;
    b.Build();
    EXPECT_TRUE(
        PresentPiece(b.caps, b.options, b.frame, b.Hints(), b.HintCount(), budget, budget, nextRow, b.state, outB))
        << k.name;
    EXPECT_EQ(outB, outA) << k.name;
    EXPECT_EQ(nextRow, 0) << k.name;
    for (size_t i = 0; i < a.state.front.cells.size(); ++i)
      ASSERT_TRUE(a.state.front.cells[i].glyph == b.state.front.cells[i].glyph) << k.name << ": cell " << i;
    EXPECT_EQ(a.state.rowSource, b.state.rowSource) << k.name;
  }
}

// A page that is all new, over a budget of a few rows: each piece keeps near the budget and
// brings some rows; the terminal shows the page after the fewest pieces the budget allows,
// and nothing is left to send.
TEST(FramePiecesTest, ALargeFrameGoesOutAFewRowsAtATime) {
  PowerOn();
  DensePage(1);
  Line l;
  std::string out;
  int nextRow = 0;
  ASSERT_TRUE(l.Piece(200, nextRow, out));
  DensePage(60);
  constexpr size_t kBudget = 200;
  int pieces = 0;
  size_t total = 0;
  for (bool whole = false; !whole && pieces < 30; ++pieces) {
    std::string piece;
    whole = l.Piece(kBudget, nextRow, piece);
    total += piece.size();
    // At most the budget and one row beyond what was estimated for it.
    EXPECT_LE(piece.size(), kBudget + 40) << "piece " << pieces;
    EXPECT_GT(piece.size(), 0u) << "piece " << pieces;
    if (!whole) {
      int shown = 0;
      for (int r = 0; r < 25; ++r) {
        shown += l.RowShown(r);
        EXPECT_EQ(l.state.rowSource[static_cast<size_t>(r)], l.RowShown(r) ? r : -1) << "row " << r;
      }
      EXPECT_LT(shown, 25);
    }
  }
  // 24 rows of about 90 bytes in pieces of about 200.
  EXPECT_GE(pieces, 8);
  EXPECT_LE(pieces, 14);
  for (int r = 0; r < 25; ++r) EXPECT_TRUE(l.RowShown(r)) << "row " << r;
  std::string rest;
  Present(l.caps, l.options, l.frame, nullptr, 0, l.state, rest);
  EXPECT_EQ(rest, "");
  EXPECT_LT(total, 24u * 100);
}

// Keys coming while the pieces go out (the page moving on before each piece): the pieces go
// round the screen, so the bottom row's number is brought too, and once the keys stop the
// terminal comes to the last page.
TEST(FramePiecesTest, PiecesGoRoundTheScreenWhileTheFrameMovesOn) {
  PowerOn();
  DensePage(1);
  Line l;
  std::string out;
  int nextRow = 0;
  ASSERT_TRUE(l.Piece(200, nextRow, out));
  bool bottomBrought = false;
  int first = 1;
  for (int i = 0; i < 16; ++i) {
    first += 4;
    for (int k = 0; k < 4; ++k) OneLineDown(first - 3 + k);
    std::string piece;
    EXPECT_FALSE(l.Piece(200, nextRow, piece)) << "piece " << i;
    bottomBrought = bottomBrought || l.RowShown(24);
  }
  EXPECT_TRUE(bottomBrought);
  bool whole = false;
  for (int i = 0; i < 30 && !whole; ++i) {
    std::string piece;
    whole = l.Piece(200, nextRow, piece);
  }
  EXPECT_TRUE(whole);
  for (int r = 0; r < 25; ++r) EXPECT_TRUE(l.RowShown(r)) << "row " << r;
}

}  // namespace
}  // namespace terminal
