// What the emulated PC asks of the host it runs on. Each host (terminal, test) defines these.
#pragma once
#include <cstdint>

namespace pc {

// Returns once at least one key is in the keyboard buffer (the host may present the screen
// and sleep meanwhile).
void HostWaitForKey();
// Moves keys that have already been typed into the buffer, without waiting.
void HostPollKeys();
void HostRingBell();
// Status byte of the first printer port, as interrupt 17h function 2 returns it in AH.
uint8_t HostPrinterStatus();

}  // namespace pc

namespace pc {

// The program has nothing to do until a key comes (interrupt 2Fh, function 1680h, as a DOS
// program tells a multitasker). Returns when a key may have come; may return early.
void HostIdle();

}  // namespace pc
