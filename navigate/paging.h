// The paging commands: a line down or up, a page down or up, the start and the end. Each one
// either does nothing or leaves BottomLine and rows 2 to 24 in agreement.
#pragma once

#include "page/viewer_state.h"

void LineDown(ViewerState& state);
void LineUp(ViewerState& state);
void PageDown(ViewerState& state);
void PageUp(ViewerState& state);
void GoToStart(ViewerState& state);
void GoToEnd(ViewerState& state);
