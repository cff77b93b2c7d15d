// The PC's keyboard as a host types on it: the keys that a host names (the arrows, the
// editing keys, the function keys), the modifiers, and the keyboard codes (scan code and
// character, as the keyboard BIOS gives them) of a named key, of a plain byte and of Alt with
// a character, by the keys of a US keyboard. The terminal's key decoder and the web host turn
// their keys into the PC's through these. Pure tables, no library.
#pragma once
#include <cstdint>

namespace pc {

// Keys that a host names rather than types as a character (a terminal sends them as
// sequences, a browser by name). The web page's names for them are made from this list.
enum class NamedKey : uint8_t {
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  PgUp,
  PgDn,
  Ins,
  Del,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  BackTab,
  KeypadEnter,
};
inline constexpr int kNamedKeyCount = static_cast<int>(NamedKey::KeypadEnter) + 1;

// Modifier bits as xterm counts them (its parameter m is 1 + these).
enum Modifier : uint8_t { kShift = 1, kAlt = 2, kCtrl = 4 };

enum class KeyEvent : uint8_t {
  Key,      // a keyboard code for the keyboard buffer
  Break,    // Ctrl-C: acts as Ctrl-Break
  Suspend,  // Ctrl-Z: a host with job control suspends
};

// What a key typed on the PC's keyboard gives.
struct TypedKey {
  KeyEvent event = KeyEvent::Key;
  uint8_t scan = 0;
  uint8_t character = 0;  // 0 for an extended key
  bool operator==(const TypedKey&) const = default;
};

// The PC code of a named key with modifiers (Modifier bits); character 0 but for the two
// keys that have one (back tab, keypad Enter).
TypedKey PcKeyOf(NamedKey key, uint8_t modifiers);
// The PC code of a plain byte typed on its own (its key's scan code and the byte).
TypedKey PcKeyOfByte(uint8_t byte);
// The PC code of Alt with a printable character (Esc followed by it).
TypedKey PcAltKeyOf(uint8_t character);

}  // namespace pc
