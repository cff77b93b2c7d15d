// The header line and the line index; see line_index.h for the index's invariant.
#include "viewer/line_index.h"

void ReadHeader(ViewerState& state) {
  state.FirstTextPos = 1;
  uint8_t flag = DocChar(state, 1);
  if (flag != '#' && flag != 'f' && flag != 'p') return;
  while (state.FirstTextPos < state.TextEnd && DocChar(state, state.FirstTextPos) != kCR) ++state.FirstTextPos;
  ++state.FirstTextPos;
  Block().FileAllowed = flag == 'f';
  Block().PrintAllowed = flag == 'p';
}

namespace {

void RecordMenuPick(ViewerState& state, uint16_t position) {
  DocumentBlock& block = Block();
  if (block.MenuPickCount >= kMaxMenuPicks) return;
  state.MenuPick[++block.MenuPickCount] = position;
}

}  // namespace

void BuildLineIndex(ViewerState& state) {
  for (uint16_t& entry : state.LineStart) entry = kSentinel;
  Block().MenuPickCount = 0;
  uint16_t n = 1;
  state.LineStart[1] = state.FirstTextPos;
  for (uint16_t i = state.FirstTextPos; i <= state.TextEnd; ++i) {
    uint8_t c = DocChar(state, i);
    if (c == kCR) {
      state.LineStart[++n] = static_cast<uint16_t>(i + 1);
      if (n > kMaxLines) {  // the index is full: the text ends with this line
        state.TextEnd = i;
        break;
      }
    } else if (c == kLinkMarker && n <= kMenuPickLines) {
      RecordMenuPick(state, i);
    }
  }
  state.LineStart[n + 1] = kSentinel;
  if (state.FirstTextPos <= state.TextEnd && DocChar(state, state.TextEnd) != kCR) {
    // The last line has no CR: it ends where a CR would have stood.
    state.LineStart[n + 1] = static_cast<uint16_t>(state.TextEnd + 1);
    state.LineStart[n + 2] = kSentinel;
    ++n;
  }
  state.LineCount = static_cast<uint16_t>(n - 1);
}
