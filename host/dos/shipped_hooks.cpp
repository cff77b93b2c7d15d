// The hooks of the shipped program: it takes its keys from the keyboard and records nothing.
#include "host/dos/hooks.h"

namespace dos {

void HookStart() {}
void HookKeyWait() {}
bool HookPause() { return true; }
void HookPortWrite(uint16_t, uint8_t) {}
void HookExit(uint8_t) {}

}  // namespace dos
