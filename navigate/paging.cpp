// The paging commands, drawn with page/render: a scroll and the one row that comes in, or a
// whole page.
#include "navigate/paging.h"

#include "page/render.h"

void LineDown(ViewerState& state) {
  uint16_t b = state.BottomLine;
  if (b >= state.LineCount) return;
  ScrollBody(0);
  state.BottomLine = static_cast<uint16_t>(b + 1);
  DrawRow(state, kLastBodyRow, state.BottomLine);
}

// The line above the page comes in on row 2; the page's last line goes.
void LineUp(ViewerState& state) {
  uint16_t top = TopLine(state);
  if (top == 1) return;
  ScrollBody(1);
  --state.BottomLine;
  DrawRow(state, kFirstBodyRow, static_cast<uint16_t>(top - 1));
}

// The page after, sharing its top line with the old page's last; at most up to the last page.
void PageDown(ViewerState& state) {
  uint16_t b = state.BottomLine, lastTop = TopLineEndingAt(state.LineCount);
  if (b >= state.LineCount) return;
  ShowPageFrom(state, b <= lastTop ? b : lastTop);
}

// The page before, whose last line is the old page's top line.
void PageUp(ViewerState& state) { ShowPageFrom(state, TopLineEndingAt(TopLine(state))); }

void GoToStart(ViewerState& state) { ShowPageFrom(state, 1); }

void GoToEnd(ViewerState& state) {
  if (state.LineCount > kBodyRows) ShowPageFrom(state, TopLineEndingAt(state.LineCount));
}
