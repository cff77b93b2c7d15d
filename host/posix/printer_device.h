// The printer device "LPT1" on POSIX: the path in TAVRIN_LPT1, by default the first of
// /dev/usb/lp0 and /dev/lp0 that exists, and its status as the printer BIOS reports it.
#pragma once
#include <cstdint>
#include <string>

namespace posix {

// The printer's path; empty when TAVRIN_LPT1 is unset and no default device exists (an
// empty path opens nowhere, so the printer is not ready and nothing is written).
std::string PrinterDevicePath();

// Interrupt 17h status bits: 80h not busy, 40h acknowledge, 20h out of paper, 10h selected,
// 08h I/O error, 01h time-out. Ready is (status AND B8h) = 90h.
inline constexpr uint8_t kReadyStatus = 0x90;     // not busy, selected
inline constexpr uint8_t kNotReadyStatus = 0x08;  // busy, I/O error

// A Linux parallel-port device reports its status lines; anything else is ready when it
// opens for writing without blocking (a regular file that does not exist is created) and
// not ready otherwise: a pipe without reader, no permission, a missing directory.
// A pipe is kept open from a ready check until the run takes it (TakeCheckedPipe) or the
// next check: closing it would end the input of a reader such as `cat` before the run.
uint8_t PrinterStatus(const std::string& path);

// The pipe that the last ready check of this path kept open, now the caller's; -1 if none.
int TakeCheckedPipe(const std::string& path);

// The parallel port's status register (as LPGETSTATUS gives it) in the BIOS's bit order.
uint8_t BiosStatusFromPortLines(uint8_t portStatus);

}  // namespace posix
