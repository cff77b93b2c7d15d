// Hooks of the build: no-ops in the shipped program (shipped_hooks.cpp), the script and the
// screen recorder in the test build (script_hooks.cpp).
#pragma once
#include <cstdint>

namespace dos {

void HookStart();
void HookKeyWait();  // the program is about to wait for a key that is not there
bool HookPause();    // at each pause; false skips the wait
void HookPortWrite(uint16_t port, uint8_t value);
void HookExit(uint8_t exitCode);  // just before the program ends

}  // namespace dos
