// Text search. The scan moves forward only: a character that breaks a partial match is not
// tried again as the start of a new one. Letters a to z match their capitals, style codes
// inside a match are transparent, and link stretches (marker, style codes, digits) are
// passed over as the page hides them. The scan never reads past the text's last character.
#include "navigate/find_text.h"

#include "document/text_walk.h"
#include "navigate/highlight_hit.h"
#include "navigate/search_state.h"
#include "page/render.h"
#include "screen/adapter.h"
#include "screen/line_editor.h"
#include "screen/numbers.h"

namespace {

constexpr uint8_t kPromptColumn = 7;

// The scan of one search, which lives for the command only.
struct SearchScan {
  uint16_t MatchIndex = 1;  // 1-based index of the next SearchKey character to match
  uint8_t KeyLength = 0;    // length of SearchKey, 1 to 28
  TextPos ScanPos = 0;      // position of the character being compared
  TextPos matchStart = 0;   // position of the first character of the match so far
  bool Searching = true;    // the match is not complete yet
};

void AskSearchText(ViewerState& state) {
  WriteAt(1, kCommandRow, MakeAttr(14, 1), "Find: ");
  String255 typed =
      EditLine(kPromptColumn, kCommandRow, Search.SearchText, kSearchTextCapacity, LineEditor.EditAccepted);
  Assign(Search.SearchText, typed);
  DrawCommandLine(state);
}

SearchScan MakeSearchKey() {
  Search.SearchKey.length = 0;
  for (uint8_t i = 1; i <= Search.SearchText.length; ++i) AppendChar(Search.SearchKey, UpperChar(Search.SearchText[i]));
  SearchScan scan;
  scan.KeyLength = Search.SearchKey.length;
  return scan;
}

// A Repeat before any hit (LastHitPos still below the body) starts at the body, as a Find.
TextPos ScanStart(const ViewerState& state, FindMode mode) {
  if (mode == FindMode::Find || state.LastHitPos < state.FirstTextPos) return state.FirstTextPos;
  return state.LastHitPos + 1;
}

void CompareAt(SearchScan& scan, uint8_t c) {
  if (UpperChar(c) == Search.SearchKey[static_cast<uint8_t>(scan.MatchIndex)]) {
    if (scan.MatchIndex == 1) scan.matchStart = scan.ScanPos;
    if (++scan.MatchIndex > scan.KeyLength) scan.Searching = false;
  } else if (!IsStyleCode(c)) {
    scan.MatchIndex = 1;
  }
}

// Leaves Searching false, ScanPos on the last matched character and matchStart on the first
// when the text is found. The scan stops at the text's last character: the blanks that fill
// the block after it are not part of the document and must never match.
void ScanText(const ViewerState& state, SearchScan& scan, TextPos start) {
  TextWalk walk = WalkText(state, start);
  while (scan.Searching) {
    TextItem item = NextItem(walk);
    if (item.piece == TextPiece::End) return;
    if (item.piece == TextPiece::Link) {
      walk.pos = item.stretchEnd;  // a link's stretch is passed over as the page hides it
      continue;
    }
    scan.ScanPos = item.pos;
    CompareAt(scan, item.code);
  }
}

// The greatest line whose start lies at or before p (1 when none does), by halving: the
// index rises line by line.
uint16_t LineOf(const ViewerState& state, TextPos p) {
  uint32_t low = 1, high = state.LineCount;
  while (low < high) {
    uint32_t middle = (low + high + 1) / 2;
    if (state.LineStart[middle] <= p) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  return static_cast<uint16_t>(low);
}

void ShowHit(ViewerState& state, const SearchScan& scan) {
  state.HitStart = scan.matchStart;
  state.LastHitPos = scan.ScanPos;
  state.HitLine = LineOf(state, scan.ScanPos);
  ShowPageFrom(state, TopLineShowing(state.HitLine, kHitRow));
  ShowPosition(state);
  HighlightHit(state, IsColorScreen() ? MakeAttr(10, 1) : MakeAttr(0, 7));
}

}  // namespace

void FindText(ViewerState& state, FindMode mode) {
  if (mode == FindMode::Find) AskSearchText(state);
  if (Search.SearchText.length == 0 || LineEditor.EditAccepted == 0) return;
  SearchScan scan = MakeSearchKey();
  TextPos start = ScanStart(state, mode);
  WriteAt(1, kCommandRow, MakeAttr(15, 1), "Searching . . . ");
  ScanText(state, scan, start);
  DrawCommandLine(state);
  ShowPosition(state);
  if (scan.Searching) return ShowMessage(state, "    NOT FOUND  ");
  ShowHit(state, scan);
}
