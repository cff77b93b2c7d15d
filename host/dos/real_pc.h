// What the DOS host adds to the PC's interfaces (real_pc.cpp): the raw DOS call, the
// sleep until the next interrupt, and Ctrl-Break, which every interrupt call looks at.
#pragma once
#include <cstdint>

#include "machine/pc_interface.h"

namespace dos {

inline constexpr uint8_t kDosInterrupt = 0x21;
inline constexpr uint16_t kCarryFlag = 0x0001;
inline constexpr uint16_t kBiosDataSegment = 0x0040;
// The keyboard buffer's head and tail pointers in the BIOS data segment.
inline constexpr uint16_t kKeyHeadOffset = 0x1A, kKeyTailOffset = 0x1C;

// Set by the Ctrl-Break handlers, read and cleared by TakeBreak: 0 none, kBreakFromBios
// (interrupt 1Bh), kBreakFromDos (interrupt 23h: DOS has shown "^C" already).
extern "C" volatile uint8_t gBreakRequested;
inline constexpr uint8_t kBreakFromBios = 1, kBreakFromDos = 2;

// Interrupt 21h: the function in AH with the other registers as given; the carry flag of
// the result says an error, whose DOS code is then in AX. ES is the program's segment, and
// so is DS when the block leaves it 0 (no call here takes data from segment 0).
RegisterBlock CallDos(RegisterBlock regs);
bool Failed(const RegisterBlock& regs);

// Sleeps until the next interrupt: a timer tick or a key.
void Halt();

// Ends the program as Ctrl-Break does when a break was requested; else returns.
void TakeBreak();

}  // namespace dos
