// Paints the matched characters of the last search in their cells. Two rules meet here:
// which characters were matched follows the search (style codes and whole link stretches
// never are), and where a character stands follows the page rendering (a link marker and the
// digits directly after it, and style codes, take no column; a tab takes eight). For working
// links both agree; for a style code between a marker and its digits, the page shows the
// digits, so they take their columns although the search passed over them.
#include "navigate/highlight_hit.h"

#include "screen/adapter.h"
#include "viewer/process_values.h"

namespace {

constexpr uint16_t kTabWidth = 8;
constexpr uint16_t kHitRow = 12;
constexpr uint16_t kFirstPageLines = kHitRow - 2;  // lines shown on their own row by a hit

// Walks a line one character at a time, keeping what the search and the page make of it.
struct LineWalk {
  uint16_t column;           // screen column of the current character
  bool inLink = false;       // inside a link stretch as the search passes over it
  bool linkDigits = false;   // the stretch has reached its digits
  bool hiddenDigits = false; // digits here are hidden by the page (directly after a marker)
  bool matchable = false;    // the current character is one the search compares
  uint16_t width = 0;        // columns the current character takes on the page
};

void ClassifyForSearch(LineWalk& w, uint8_t c) {
  bool styleBeforeDigits = w.inLink && !w.linkDigits && IsStyleCode(c);
  if (c == kLinkMarker) {
    w.inLink = true;
    w.linkDigits = false;
  } else if (w.inLink && IsDigit(c)) {
    w.linkDigits = true;
  } else if (!styleBeforeDigits) {
    w.inLink = false;
  }
  w.matchable = !w.inLink && !IsStyleCode(c);
}

void MeasureForPage(LineWalk& w, uint8_t c) {
  bool hidden = c == kLinkMarker || (w.hiddenDigits && IsDigit(c)) || IsStyleCode(c);
  w.hiddenDigits = c == kLinkMarker || (w.hiddenDigits && IsDigit(c));
  w.width = hidden ? 0 : (c == kTab ? kTabWidth : 1);
}

// Moves the walk onto character c: its column is where the previous one ended.
void Step(LineWalk& w, uint8_t c) {
  w.column = static_cast<uint16_t>(w.column + w.width);
  ClassifyForSearch(w, c);
  MeasureForPage(w, c);
}

uint16_t StartColumn() { return static_cast<uint16_t>(Block().LeftMargin + 1); }

// The characters the search compared from the start of the hit line up to the hit's end.
uint16_t CountMatchable(const ViewerState& state, uint16_t from, uint16_t to) {
  LineWalk w{StartColumn()};
  uint16_t count = 0;
  for (uint16_t p = from; p <= to; ++p) {
    Step(w, DocChar(state, p));
    count = static_cast<uint16_t>(count + w.matchable);
  }
  return count;
}

void PaintCell(uint16_t column, uint8_t row, uint8_t attribute, uint8_t c) {
  if (column > kScreenColumns) return;
  uint8_t cell[1] = {c};
  WriteAt(static_cast<uint8_t>(column), row, attribute, Text(cell, 1));
}

}  // namespace

void HighlightHit(ViewerState& state, uint8_t attribute) {
  if (state.HitLine < 1 || state.HitLine > state.LineCount) return;
  uint16_t from = state.LineStart[state.HitLine], to = state.LastHitPos;
  uint8_t row = static_cast<uint8_t>(state.HitLine <= kFirstPageLines ? state.HitLine + 1 : kHitRow);
  // The match is the last n compared characters; a match never spans a line end.
  uint16_t skip = CountMatchable(state, from, to);
  skip = skip > SearchText.length ? static_cast<uint16_t>(skip - SearchText.length) : 0;
  LineWalk w{StartColumn()};
  for (uint16_t p = from; p <= to; ++p) {
    uint8_t c = DocChar(state, p);
    Step(w, c);
    if (!w.matchable) continue;
    if (skip > 0) {
      --skip;
    } else {
      PaintCell(w.column, row, attribute, c);
    }
  }
}
