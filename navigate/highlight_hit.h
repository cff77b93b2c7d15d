// Paints the matched characters of the last search in their cells on the page.
// Needs the page placed by the search (line HitLine on its row); reads the match (HitStart to
// LastHitPos in line HitLine); writes only screen cells, none beyond column 80.
#pragma once
#include <cstdint>

#include "page/viewer_state.h"

inline constexpr uint8_t kHitRow = 12;  // a hit beyond the first page stands on this row

void HighlightHit(ViewerState& state, uint8_t attribute);
// The cell of the last search's first matched character on the page as it stands now
// (row * 80 + column, both from 0), or -1 when there is no hit, its line is not on the page
// or the character stands past column 80. Where a host follows a new hit on a narrow screen.
int16_t HitCellOnPage(const ViewerState& state);
