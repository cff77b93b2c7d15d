// Placeholder until the help box lands.
#include "navigate/help.h"

void ShowHelp(ViewerState&) {}
