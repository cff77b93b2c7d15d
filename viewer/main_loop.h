// The main loop: the position shown, one key read, its command carried out.
#pragma once
#include <cstdint>

#include "page/viewer_state.h"
#include "screen/console.h"

[[noreturn]] void RunMainLoop(ViewerState& state);
// One step of the main loop for one key: the key's dispatch code, then its command. Extended
// keys (and the Space bar) go through the extended table, all other keys through the plain
// table; a code without a command does nothing.
void HandleKey(ViewerState& state, KeyCode key);
// The code by which a key is dispatched: every code upper-cased, scan codes included, so
// that some extended keys act as others (see kFoldedScans in main_loop.cpp).
uint8_t DispatchCode(KeyCode key);
