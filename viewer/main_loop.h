// The main loop and the six paging operations. Each operation either does nothing or leaves
// BottomLine and rows 2 to 24 in agreement.
#pragma once

#include "viewer/viewer_state.h"

[[noreturn]] void RunMainLoop(ViewerState& state);
// Carries out one key code (LastKey, upper-cased) as the main loop does.
void DispatchKey(ViewerState& state);

void LineDown(ViewerState& state);
void LineUp(ViewerState& state);
void PageDown(ViewerState& state);
void PageUp(ViewerState& state);
void GoToStart(ViewerState& state);
void GoToEnd(ViewerState& state);
