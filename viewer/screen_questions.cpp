// The host's questions, answered by the floors that own each rule.
#include "viewer/screen_questions.h"

#include "navigate/highlight_hit.h"
#include "navigate/links.h"
#include "screen/colors.h"

uint8_t MenuDigitOnScreen(const ViewerState& state, int column, int row) {
  // The range is checked before the casts, which would wrap: column 257 would become 1 and answer
  // for another cell.
  if (column < 1 || column > 255 || row < 1 || row > 255) return 0;
  return MenuDigitAt(state, static_cast<uint8_t>(column), static_cast<uint8_t>(row));
}

int HitCellOnScreen(const ViewerState& state) { return HitCellOnPage(state); }

// Lines count from 1, so HitLine 0 is free to mean no match.
int32_t HitPosition(const ViewerState& state) { return state.HitLine == 0 ? -1 : static_cast<int32_t>(state.HitStart); }

uint8_t PrinterPageLength(const ViewerState& state) { return state.PageLength; }

// Read afresh on each call, so it follows a later ApplyColorScheme.
uint8_t NormalTextColor() { return Colors.NormalColor; }
