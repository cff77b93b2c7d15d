// The PC's key codes as the keyboard BIOS gives them: a plain key's character, or the scan
// code of an extended key (one without a character: arrows, function keys, Alt keys). Named
// here once for the system, the terminal's key decoder, the test host and the tests.
#pragma once
#include <cstdint>

namespace keys {

// Characters of plain keys.
inline constexpr uint8_t kBackspace = 0x08;
inline constexpr uint8_t kEnter = 0x0D;
inline constexpr uint8_t kEsc = 0x1B;
inline constexpr uint8_t kSpace = 0x20;

// Scan codes of extended keys.
inline constexpr uint8_t kF1 = 0x3B;  // F2 to F10 follow: 3Ch to 44h
inline constexpr uint8_t kF2 = 0x3C, kF3 = 0x3D, kF4 = 0x3E, kF5 = 0x3F, kF6 = 0x40, kF7 = 0x41, kF8 = 0x42, kF9 = 0x43,
                         kF10 = 0x44;
inline constexpr uint8_t kHome = 0x47, kUp = 0x48, kPgUp = 0x49, kLeft = 0x4B, kRight = 0x4D, kEnd = 0x4F, kDown = 0x50,
                         kPgDn = 0x51, kIns = 0x52, kDel = 0x53;
inline constexpr uint8_t kShiftF1 = 0x54;  // Shift-F2 to Shift-F10 follow: 55h to 5Dh
inline constexpr uint8_t kCtrlF1 = 0x5E;   // Ctrl-F2 to Ctrl-F10 follow: 5Fh to 67h
inline constexpr uint8_t kAltF1 = 0x68;    // Alt-F2 to Alt-F10 follow: 69h to 71h
inline constexpr uint8_t kCtrlEnd = 0x75, kCtrlPgDn = 0x76, kCtrlHome = 0x77, kCtrlPgUp = 0x84;
inline constexpr uint8_t kAlt1 = 0x78;  // Alt-2 to Alt-9 follow: 79h to 80h
inline constexpr uint8_t kAlt0 = 0x81;
inline constexpr uint8_t kAltCloseBracket = 0x1B;  // Alt-]: the scan code of the ] key

// Alt with the digit 1 to 9.
constexpr uint8_t AltDigit(uint8_t digit) { return static_cast<uint8_t>(kAlt1 + digit - 1); }

}  // namespace keys
