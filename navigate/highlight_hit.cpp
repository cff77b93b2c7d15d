// Paints the matched characters of the last search in their cells. Two rules meet here:
// which characters were matched follows the search (style codes and whole link stretches
// never are), and where a character stands follows the page rendering (a link marker and the
// digits directly after it, and style codes, take no column; a tab takes eight). For working
// links both agree; for a style code between a marker and its digits, the page shows the
// digits, so they take their columns although the search passed over them.
#include "navigate/highlight_hit.h"

#include "document/columns.h"
#include "document/text_walk.h"
#include "page/render.h"
#include "screen/adapter.h"

namespace {

// Walks a line piece by piece, keeping what the search and the page make of each.
struct LineWalk {
  TextWalk text;
  uint16_t column = 1;     // screen column of the current piece
  uint16_t width = 0;      // columns the current piece takes on the page
  TextPos stretchEnd = 0;  // the end of the last link's stretch, which the search passes over
  bool matchable = false;  // the current piece is one the search compares
  TextItem item;
};

LineWalk StartWalk(const ViewerState& state, TextPos from, TextPos to) {
  LineWalk w;
  w.text = WalkText(state, from, to);
  w.column = static_cast<uint16_t>(Block().LeftMargin + 1);
  return w;
}

// Moves the walk onto the next piece, whose column is where the previous one ended; false at
// the end. A link's marker and target digits and the style codes take no column, a tab eight.
bool Step(LineWalk& w) {
  w.item = NextItem(w.text);
  if (w.item.piece == TextPiece::End) return false;
  w.column = static_cast<uint16_t>(w.column + w.width);
  bool hidden = w.item.piece == TextPiece::Link || w.item.piece == TextPiece::Style;
  if (w.item.piece == TextPiece::Link) w.stretchEnd = w.item.stretchEnd;
  w.matchable = !hidden && w.item.pos >= w.stretchEnd;
  w.width = PieceColumns(w.item.piece);
  return true;
}

void PaintCell(uint16_t column, uint8_t row, uint8_t attribute, uint8_t c) {
  if (column > kScreenColumns) return;
  uint8_t cell[1] = {c};
  WriteAt(static_cast<uint8_t>(column), row, attribute, Text(cell, 1));
}

}  // namespace

void HighlightHit(ViewerState& state, uint8_t attribute) {
  if (state.HitLine < 1 || state.HitLine > state.LineCount) return;
  // The row on which the search placed the hit line.
  uint8_t row = static_cast<uint8_t>(state.HitLine - TopLineShowing(state.HitLine, kHitRow) + kFirstBodyRow);
  // The walk starts at the line's start for the columns; the match is what the search
  // compared from its first character on (a match never spans a line end).
  LineWalk w = StartWalk(state, state.LineStart[state.HitLine], state.LastHitPos);
  while (Step(w))
    if (w.matchable && w.item.pos >= state.HitStart) PaintCell(w.column, row, attribute, w.item.code);
}

int16_t HitCellOnPage(const ViewerState& state) {
  uint16_t top = TopLine(state);
  if (state.HitLine == 0 || state.HitLine < top || state.HitLine >= top + kBodyRows) return -1;
  int row = kFirstBodyRow - 1 + (state.HitLine - top);
  int column = Block().LeftMargin < kRowColumns ? Block().LeftMargin : kRowColumns;
  TextWalk walk = WalkText(state, state.LineStart[state.HitLine]);
  for (TextItem item = NextItem(walk); item.piece != TextPiece::End && item.piece != TextPiece::LineEnd;
       item = NextItem(walk)) {
    if (item.pos >= state.HitStart) break;
    column += PieceColumns(item.piece);
  }
  return static_cast<int16_t>(column < kRowColumns ? row * kRowColumns + column : -1);
}
