// Line-number links and menu picks. A link's digits are read only directly after its marker;
// the number must lie in 1 .. LineCount. No scan reads past the text's last character.
#include "navigate/links.h"

#include "screen/numbers.h"
#include "screen/text_file.h"
#include "viewer/process_values.h"
#include "viewer/render.h"

namespace {

constexpr uint8_t kBell = 7;
constexpr uint16_t kMenuRow = 10;            // Alt-0 puts the line after the first pick here
constexpr uint16_t kLinesAboveMenu = kMenuRow - kFirstBodyRow;

// The text's last character: nothing after the text (the blanks that fill the block, or the
// lines after a full line index) is ever read as a link, as the search and the page do.
uint16_t LastPos(const ViewerState& state) { return state.TextEnd < kDocTextSize ? state.TextEnd : kDocTextSize; }

void ShowFromLine(ViewerState& state, uint16_t top) {
  state.BottomLine = static_cast<uint16_t>(top - 1);
  state.DrawPos = state.LineStart[top];
  RedrawPage(state);
}

// Collects the digits after the marker into SearchText; digits past its 28 are dropped.
void ReadLinkDigits(const ViewerState& state, uint16_t markerPos) {
  SearchText.length = 0;
  uint16_t last = LastPos(state);
  for (uint16_t q = static_cast<uint16_t>(markerPos + 1); q <= last && IsDigit(DocChar(state, q)); ++q)
    AppendChar(SearchText, DocChar(state, q));
}

// The position of the link marker that follows the key digit at p, with at most style codes
// between them; 0 when there is none.
uint16_t MarkerAfter(const ViewerState& state, uint16_t p, uint16_t last) {
  uint16_t q = static_cast<uint16_t>(p + 1);
  while (q <= last && IsStyleCode(DocChar(state, q))) ++q;
  return (q <= last && DocChar(state, q) == kLinkMarker) ? q : 0;
}

// The first line whose start lies at or after p, or LineCount + 1.
uint16_t FirstLineFrom(const ViewerState& state, uint16_t p) {
  uint16_t line = 1;
  while (line <= state.LineCount && state.LineStart[line] < p) ++line;
  return line;
}

void ShowMainMenu(ViewerState& state) {
  uint16_t line = FirstLineFrom(state, state.MenuPick[1]);
  if (line >= state.LineCount) return;
  ShowFromLine(state, line > kLinesAboveMenu ? static_cast<uint16_t>(line - kLinesAboveMenu) : 1);
}

}  // namespace

bool HasMenuPicks() { return Block().MenuPickCount > 0; }

void FollowLink(ViewerState& state, uint16_t markerPos) {
  ReadLinkDigits(state, markerPos);
  int32_t n = ParseNumber(SearchText, ParseError);
  state.HitLine = static_cast<uint16_t>(n < 0 ? 0 : (n > 0xFFFF ? 0xFFFF : n));
  if (ParseError == 0 && n >= 1 && n <= state.LineCount) return ShowFromLine(state, state.HitLine);
  WriteChar(ConsoleOut, kBell);
  ShowMessage(state, "Invalid line number");
}

void PickOnPage(ViewerState& state, uint8_t key) {
  uint16_t top = state.BottomLine > kBodyRows ? static_cast<uint16_t>(state.BottomLine - (kBodyRows - 1)) : 1;
  uint16_t last = LastPos(state);
  uint8_t ends = 0;
  for (uint16_t p = state.LineStart[top]; p <= last; ++p) {
    uint8_t c = DocChar(state, p);
    if (c == kCR && ++ends == kBodyRows) return;
    uint16_t marker = c == key ? MarkerAfter(state, p, last) : 0;
    if (marker != 0) return FollowLink(state, marker);
  }
}

void GotoMenuPick(ViewerState& state, uint8_t n) {
  if (!HasMenuPicks()) return;
  uint8_t count = Block().MenuPickCount < kMaxMenuPicks ? Block().MenuPickCount : kMaxMenuPicks;
  if (n == 0) return ShowMainMenu(state);
  if (n <= count) FollowLink(state, state.MenuPick[n]);
}
