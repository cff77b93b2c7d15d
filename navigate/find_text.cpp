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

void AskSearchText(ViewerState& state) {
  WriteAt(1, kCommandRow, MakeAttr(14, 1), "Find: ");
  String255 typed =
      EditLine(kPromptColumn, kCommandRow, Search.SearchText, kSearchTextCapacity, LineEditor.EditAccepted);
  Assign(Search.SearchText, typed);
  DrawCommandLine(state);
}

void MakeSearchKey(ViewerState& state) {
  Search.SearchKey.length = 0;
  for (uint8_t i = 1; i <= Search.SearchText.length; ++i) AppendChar(Search.SearchKey, UpperChar(Search.SearchText[i]));
  state.KeyLength = Search.SearchKey.length;
  state.MatchIndex = 1;
  state.Searching = 1;
}

// A Repeat before any hit (LastHitPos still below the body) starts at the body, as a Find.
uint16_t ScanStart(const ViewerState& state, FindMode mode) {
  if (mode == FindMode::Find || state.LastHitPos < state.FirstTextPos) return state.FirstTextPos;
  return static_cast<uint16_t>(state.LastHitPos + 1);
}

void CompareAt(ViewerState& state, uint8_t c) {
  if (UpperChar(c) == Search.SearchKey[static_cast<uint8_t>(state.MatchIndex)]) {
    if (++state.MatchIndex > state.KeyLength) state.Searching = 0;
  } else if (!IsStyleCode(c)) {
    state.MatchIndex = 1;
  }
}

// Leaves Searching at 0 and ScanPos on the last matched character when the text is found.
// The scan stops at the text's last character: the blanks that fill the block after it are
// not part of the document and must never match.
void ScanText(ViewerState& state, uint16_t start) {
  TextWalk walk = WalkText(state, start);
  while (state.Searching) {
    TextItem item = NextItem(walk);
    if (item.piece == TextPiece::End) return;
    if (item.piece == TextPiece::Link) {
      walk.pos = item.stretchEnd;  // a link's stretch is passed over as the page hides it
      continue;
    }
    state.ScanPos = item.pos;
    CompareAt(state, item.code);
  }
}

// The greatest line whose start lies at or before p.
uint16_t LineOf(const ViewerState& state, uint16_t p) {
  uint16_t line = 1;
  while (line < state.LineCount && state.LineStart[line + 1] <= p) ++line;
  return line;
}

void ShowHit(ViewerState& state) {
  state.LastHitPos = state.ScanPos;
  state.HitLine = LineOf(state, state.ScanPos);
  ShowPageFrom(state, TopLineShowing(state.HitLine, kHitRow));
  ShowPosition(state);
  HighlightHit(state, IsColorScreen() ? MakeAttr(10, 1) : MakeAttr(0, 7));
}

}  // namespace

void FindText(ViewerState& state, FindMode mode) {
  if (mode == FindMode::Find) AskSearchText(state);
  if (Search.SearchText.length == 0 || LineEditor.EditAccepted == 0) return;
  MakeSearchKey(state);
  uint16_t start = ScanStart(state, mode);
  WriteAt(1, kCommandRow, MakeAttr(15, 1), "Searching . . . ");
  ScanText(state, start);
  DrawCommandLine(state);
  ShowPosition(state);
  if (state.Searching) return ShowMessage(state, "    NOT FOUND  ");
  ShowHit(state);
}
