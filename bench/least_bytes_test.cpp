// The least-bytes model of the benchmark: the counts it gives for the steps whose cost can
// be worked out by hand.
#include "bench/least_bytes.h"

#include <gtest/gtest.h>

namespace {

using bench::Attr;
using bench::Screen;
using bench::TerminalModel;

const Attr kBody{14, 4}, kStatus{10, 8};

void Put(Screen& s, int row, int column, const std::string& text, Attr attr) {
  for (size_t i = 0; i < text.size(); ++i)
    s.At(row, column + static_cast<int>(i)) = bench::Cell{std::string(1, text[i]), attr};
}

// The reader's layout: body rows 1 to 23 (0-based) in the body colour, the status row 24.
Screen ReaderPage(int top) {
  Screen s(25, 80);
  s.cursorVisible = false;
  for (int c = 0; c < 80; ++c) s.At(0, c).attr = kStatus;
  for (int r = 1; r <= 23; ++r) {
    for (int c = 0; c < 80; ++c) s.At(r, c).attr = kBody;
    Put(s, r, 0, "line " + std::to_string(top + r - 1), kBody);
  }
  for (int c = 0; c < 80; ++c) s.At(24, c).attr = kStatus;
  char number[16];
  snprintf(number, sizeof number, "%4d", top + 22);
  Put(s, 24, 75, number, kStatus);
  return s;
}

TEST(LeastBytes, NothingChangedCostsNothing) {
  Screen s = ReaderPage(1);
  TerminalModel m;
  m.cursorVisible = false;
  EXPECT_EQ(bench::LeastBytes(s, s, m), 0u);
}

TEST(LeastBytes, ALaterDownIs36BytesAndTheNewLine) {
  // "line 25" comes in (7 characters); the region is already set, the status colour in force
  // and the cursor after the last cell written on row 25.
  Screen before = ReaderPage(2), after = ReaderPage(3);
  TerminalModel m;
  m.regionTop = 1;
  m.regionBottom = 23;
  m.sgr = kStatus;
  m.row = 24;
  m.column = 79;
  m.cursorKnown = false;
  m.cursorVisible = false;
  EXPECT_EQ(bench::LeastBytes(before, after, m), 36u + 7u);
  EXPECT_EQ(m.regionBottom, 23);  // kept set for the next one
}

// The same page on a terminal of 24 rows, which shows the screen's rows 2 to 25.
Screen ReaderPageOn24Rows(int top) {
  Screen full = ReaderPage(top), s(24, 80);
  s.cursorVisible = false;
  for (int r = 0; r < 24; ++r)
    for (int c = 0; c < 80; ++c) s.At(r, c) = full.At(r + 1, c);
  return s;
}

TEST(LeastBytes, ALaterDownOn24RowsCostsTheSame) {
  // The region is rows 1-23, the cursor goes to row 23 and the number's digit to 24,79.
  Screen before = ReaderPageOn24Rows(2), after = ReaderPageOn24Rows(3);
  TerminalModel m;
  m.regionTop = 0;
  m.regionBottom = 22;
  m.sgr = kStatus;
  m.row = 23;
  m.column = 79;
  m.cursorKnown = false;
  m.cursorVisible = false;
  EXPECT_EQ(bench::LeastBytes(before, after, m), 36u + 7u);
  EXPECT_EQ(m.regionBottom, 22);
}

TEST(LeastBytes, TheFirstDownAlsoSetsTheRegion) {
  Screen before = ReaderPage(1), after = ReaderPage(2);
  TerminalModel m;
  m.sgr = kStatus;
  m.row = 24;
  m.column = 79;
  m.cursorKnown = false;
  m.cursorVisible = false;
  EXPECT_EQ(bench::LeastBytes(before, after, m), 36u + 7u + 7u);  // and ESC [ 2 ; 2 4 r
}

TEST(LeastBytes, OneCellAtTheCursorIsItsByte) {
  Screen before(25, 80), after(25, 80);
  Put(after, 3, 10, "x", Attr{});
  TerminalModel m;
  m.row = 3;
  m.column = 10;
  before.cursorVisible = after.cursorVisible = false;
  m.cursorVisible = false;
  EXPECT_EQ(bench::LeastBytes(before, after, m), 1u);
}

struct SgrCase {
  Attr from, to;
  bool blank;
  size_t bytes;
};

TEST(LeastBytes, ShortestAttributeChanges) {
  const SgrCase cases[] = {
      {Attr{}, Attr{}, false, 0},
      {Attr{14, 4}, Attr{10, 8}, false, 9},                         // ESC [ 9 2 ; 1 0 0 m
      {Attr{10, 8}, Attr{10, 4}, false, 5},                         // ESC [ 4 4 m
      {Attr{10, 8}, Attr{3, 4}, true, 5},                           // a blank needs only the background
      {Attr{1, 2, true, true}, Attr{}, false, 3},                   // ESC [ m
      {Attr{}, Attr{-1, -1, false, false, false, true}, false, 4},  // ESC [ 7 m
      {Attr{87, 19}, Attr{83, 240}, false, 19},                     // ESC [ 3 8 ; 5 ; 8 3 ; 4 8 ; 5 ; 2 4 0 m
      {Attr{83, 240}, Attr{83, 19}, false, 10},                     // ESC [ 4 8 ; 5 ; 1 9 m
      {Attr{}, Attr{bench::kRgbBase + 0x55FF55, -1}, false, 17},    // ESC [ 3 8 ; 2 ; 8 5 ; 2 5 5 ; 8 5 m
      {Attr{}, Attr{-1, bench::kRgbBase + 0x0000AA}, false, 15},    // ESC [ 4 8 ; 2 ; 0 ; 0 ; 1 7 0 m
  };
  for (const SgrCase& c : cases) EXPECT_EQ(bench::SgrBytes(c.from, c.to, c.blank), c.bytes);
}

}  // namespace
