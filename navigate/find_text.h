// Text search: F asks for a text and finds it from the start of the body, R finds it again
// after the previous match; the hit line is brought to row 12 and the match painted.
#pragma once

#include "page/viewer_state.h"

enum class FindMode : uint8_t { Find, Repeat };

void FindText(ViewerState& state, FindMode mode);
