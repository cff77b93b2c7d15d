// Placeholder until the search lands: F and R do nothing yet.
#include "navigate/find_text.h"

void FindText(ViewerState&, FindMode) {}
