// Placeholder until the search lands.
#include "navigate/highlight_hit.h"

void HighlightHit(ViewerState&, uint8_t) {}
