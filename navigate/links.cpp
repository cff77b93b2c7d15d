// Line-number links and menu picks. A link's digits are read only directly after its marker;
// the number must lie in 1 .. LineCount. No scan reads past the text's last character.
#include "navigate/links.h"

#include "document/columns.h"
#include "document/text_walk.h"
#include "navigate/search_state.h"
#include "page/render.h"
#include "screen/numbers.h"
#include "screen/text_file.h"

namespace {

constexpr uint8_t kBell = 7;
constexpr uint8_t kMenuRow = 10;  // Alt-0 puts the line after the first pick here

// Collects the link's target digits into Search.SearchText; digits past its 28 are dropped. Nothing
// after the text (the blanks that fill the block, or the lines after a full line index) is
// ever read as a link, as the search and the page do.
void ReadLinkDigits(const ViewerState& state, TextPos markerPos) {
  Search.SearchText.length = 0;
  TextWalk walk = WalkText(state, markerPos);
  TextItem link = NextItem(walk);
  for (TextPos q = link.pos + 1; q < link.next; ++q) AppendChar(Search.SearchText, DocChar(state, q));
}

// Whether, after the item, the last character read is the key digit with at most style codes
// after it (`before`: whether it was so before the item). A link's target digits count as
// characters read.
bool KeyDigitLast(const ViewerState& state, const TextItem& item, uint8_t key, bool before) {
  switch (item.piece) {
    case TextPiece::Char: return item.code == key;
    case TextPiece::Style: return before;
    case TextPiece::Link: return item.next > item.pos + 1 && DocChar(state, item.next - 1) == key;
    default: return false;
  }
}

// The first line whose start lies at or after p, or LineCount + 1.
uint16_t FirstLineFrom(const ViewerState& state, TextPos p) {
  uint16_t line = 1;
  while (line <= state.LineCount && state.LineStart[line] < p) ++line;
  return line;
}

void ShowMainMenu(ViewerState& state) {
  uint16_t line = FirstLineFrom(state, state.MenuPick[1]);
  if (line >= state.LineCount) return;
  ShowPageFrom(state, TopLineShowing(line, kMenuRow));
}

}  // namespace

bool HasMenuPicks() { return Block().MenuPickCount > 0; }

void FollowLink(ViewerState& state, TextPos markerPos) {
  ReadLinkDigits(state, markerPos);
  int16_t errorPos = 0;
  int32_t target = ParseNumber(Search.SearchText, errorPos);
  if (errorPos == 0 && target >= 1 && target <= state.LineCount)
    return ShowPageFrom(state, static_cast<uint16_t>(target));
  WriteChar(ConsoleOut, kBell);
  ShowMessage(state, "Invalid line number");
}

void PickOnPage(ViewerState& state, uint8_t key) {
  TextWalk walk = WalkText(state, state.LineStart[TopLine(state)]);
  uint8_t ends = 0;
  bool keyBefore = false;  // the key digit stands just before, style codes aside
  for (TextItem item = NextItem(walk); item.piece != TextPiece::End; item = NextItem(walk)) {
    if (item.piece == TextPiece::LineEnd && ++ends == kBodyRows) return;
    if (item.piece == TextPiece::Link && keyBefore) return FollowLink(state, item.pos);
    keyBefore = KeyDigitLast(state, item, key, keyBefore);
  }
}

void GotoMenuPick(ViewerState& state, uint8_t n) {
  if (!HasMenuPicks()) return;
  uint8_t count = Block().MenuPickCount < kMaxMenuPicks ? Block().MenuPickCount : kMaxMenuPicks;
  if (n == 0) return ShowMainMenu(state);
  if (n <= count) FollowLink(state, state.MenuPick[n]);
}

uint8_t MenuDigitAt(const ViewerState& state, uint8_t column, uint8_t row) {
  if (row < kFirstBodyRow || row > kLastBodyRow || column < 1 || column > kRowColumns) return 0;
  uint16_t line = static_cast<uint16_t>(TopLine(state) + (row - kFirstBodyRow));
  if (line < 1 || line > state.LineCount) return 0;
  int at = 1 + (Block().LeftMargin < kRowColumns ? Block().LeftMargin : kRowColumns);
  TextWalk walk = WalkText(state, state.LineStart[line]);
  for (TextItem item = NextItem(walk); at <= column; item = NextItem(walk)) {
    if (item.piece == TextPiece::End || item.piece == TextPiece::LineEnd) return 0;
    at += PieceColumns(item.piece);
    if (item.piece != TextPiece::Char || at <= column) continue;
    if (item.code < '1' || item.code > '9') return 0;
    TextItem next = PeekItem(walk);
    while (next.piece == TextPiece::Style) {
      NextItem(walk);
      next = PeekItem(walk);
    }
    return next.piece == TextPiece::Link ? item.code : 0;
  }
  return 0;
}
