// The printer device "LPT1" on POSIX: the path in TAVRIN_LPT1, by default the first of
// /dev/usb/lp0 and /dev/lp0 that exists, and its status as the printer BIOS reports it.
#pragma once
#include <cstdint>
#include <string>

namespace posix {

std::string PrinterDevicePath();
// Interrupt 17h status bits: 80h not busy, 40h acknowledge, 20h out of paper, 10h selected,
// 08h I/O error, 01h time-out. Ready is (status AND B8h) = 90h.
uint8_t PrinterStatus(const std::string& path);

}  // namespace posix
