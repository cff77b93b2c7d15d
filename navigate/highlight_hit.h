// Paints the matched characters of the last search in their cells on the page.
// Needs the page placed by the search (line HitLine on its row); reads LastHitPos, HitLine
// and the length of SearchText; writes only screen cells, none beyond column 80.
#pragma once
#include <cstdint>

#include "viewer/viewer_state.h"

void HighlightHit(ViewerState& state, uint8_t attribute);
