// The Windows console's key events as PC keyboard codes: each event carries the key's
// virtual-key code, the PC's own scan code, its character and the modifiers held, so no
// escape sequence is decoded. Pure, so that the table can be tested on any system.
#pragma once
#include <cstdint>
#include <optional>

#include "host/pc/pc_keyboard.h"

namespace win {

// What the console says of one key event (KEY_EVENT_RECORD).
struct ConsoleKey {
  bool down = true;
  uint16_t virtualKey = 0;
  uint16_t scanCode = 0;
  char16_t character = 0;  // UTF-16 unit; 0 when the key types none
  uint32_t controlState = 0;
};

// The console's control-key bits (dwControlKeyState).
inline constexpr uint32_t kRightAlt = 0x0001, kLeftAlt = 0x0002, kRightCtrl = 0x0004, kLeftCtrl = 0x0008,
                          kShiftHeld = 0x0010, kEnhancedKey = 0x0100;

// The PC code of the event as the keyboard BIOS gives it: extended keys with Alt, Ctrl and
// Shift as the BIOS counts them, Alt with a letter or digit as its scan code and character 0,
// characters with their key's scan code (the keypad's own), code page 437 for the rest.
// Ctrl-C is a Break. Nothing for a key release, a modifier alone, or a character that code
// page 437 lacks.
std::optional<pc::TypedKey> PcKeyOfEvent(const ConsoleKey& key);

}  // namespace win
