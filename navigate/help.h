// The F1 help box: shown over the page, closed by any key, the page given back exactly.
#pragma once

#include "page/viewer_state.h"

void ShowHelp(ViewerState& state);
