// The prompts of the P command on row 25, shared by its dialog and its run's pause.
#pragma once
#include <cstdint>

#include "machine/pstring.h"
#include "page/viewer_state.h"

// The text over the start of row 25 in the prompts' colours.
void ShowPrompt(Text text);
// Reads keys until one of the accepted (upper-case) characters; lower case counts, and the
// scan code of an extended key is judged like a character (Down counts as P). `typed` is a
// code already read, judged first; 0, which no question accepts, for none.
uint8_t ReadChoice(Text accepted, uint8_t typed = 0);
// A question on row 25 answered with Y (true) or N. `typed`: a code already read for it,
// judged before the keys that follow; 0 for none.
bool AskYesNo(ViewerState& state, Text question, uint8_t typed = 0);
void ShowPrinting();
// Character 7 on the console.
void SoundBell();
