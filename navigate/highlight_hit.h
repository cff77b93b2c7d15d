// Paints the matched characters of the last search in their cells on the page.
#pragma once
#include <cstdint>

#include "viewer/viewer_state.h"

void HighlightHit(ViewerState& state, uint8_t attribute);
