#include "host/windows/console_keys.h"

#include "codepage/cp437.h"

namespace win {
namespace {

using pc::KeyEvent;
using pc::NamedKey;
using pc::TypedKey;

// Virtual-key codes of the keys that the PC gives as extended keys.
struct NamedVirtualKey {
  uint16_t virtualKey;
  NamedKey key;
};
constexpr NamedVirtualKey kNamedKeys[] = {
    {0x26, NamedKey::Up},   {0x28, NamedKey::Down}, {0x25, NamedKey::Left}, {0x27, NamedKey::Right},
    {0x24, NamedKey::Home}, {0x23, NamedKey::End},  {0x21, NamedKey::PgUp}, {0x22, NamedKey::PgDn},
    {0x2D, NamedKey::Ins},  {0x2E, NamedKey::Del},  {0x70, NamedKey::F1},   {0x71, NamedKey::F2},
    {0x72, NamedKey::F3},   {0x73, NamedKey::F4},   {0x74, NamedKey::F5},   {0x75, NamedKey::F6},
    {0x76, NamedKey::F7},   {0x77, NamedKey::F8},   {0x78, NamedKey::F9},   {0x79, NamedKey::F10},
    {0x7A, NamedKey::F11},  {0x7B, NamedKey::F12},
};

constexpr uint16_t kVkTab = 0x09, kVkReturn = 0x0D, kVkMenu = 0x12;

struct ControlKey {
  uint16_t virtualKey;
  char16_t character;
};
constexpr ControlKey kControlKeys[] = {{0x08, 0x08}, {kVkTab, 0x09}, {kVkReturn, 0x0D}, {0x1B, 0x1B}};
constexpr char16_t kCtrlC = 0x03;

uint8_t ModifiersOf(uint32_t state) {
  uint8_t m = 0;
  if (state & kShiftHeld) m |= pc::kShift;
  if (state & (kLeftAlt | kRightAlt)) m |= pc::kAlt;
  if (state & (kLeftCtrl | kRightCtrl)) m |= pc::kCtrl;
  return m;
}

// AltGr comes as the right Alt with the left Ctrl: the character it types is a plain one.
bool AltGr(uint32_t state) { return (state & kRightAlt) && (state & kLeftCtrl); }

}  // namespace

std::optional<TypedKey> PcKeyOfEvent(const ConsoleKey& k) {
  // A character typed as Alt and keypad digits arrives when Alt is released.
  bool altTyped = !k.down && k.virtualKey == kVkMenu && k.character != 0;
  if (!k.down && !altTyped) return std::nullopt;
  uint8_t modifiers = ModifiersOf(k.controlState);
  if (!altTyped) {
    for (const NamedVirtualKey& n : kNamedKeys)
      if (n.virtualKey == k.virtualKey) return pc::PcKeyOf(n.key, modifiers);
    if (k.virtualKey == kVkTab && (modifiers & pc::kShift)) return pc::PcKeyOf(NamedKey::BackTab, 0);
    if (k.virtualKey == kVkReturn && (k.controlState & kEnhancedKey)) return pc::PcKeyOf(NamedKey::KeypadEnter, 0);
  }
  char16_t c = k.character;
  // Some consoles give the keys of control characters without their character.
  if (c == 0 && !altTyped) {
    for (const auto& [virtualKey, character] : kControlKeys)
      if (virtualKey == k.virtualKey && !(modifiers & (pc::kAlt | pc::kCtrl))) c = character;
  }
  if (c == 0 || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;  // a modifier alone, or half a pair
  if (c == kCtrlC && !altTyped) return TypedKey{KeyEvent::Break, 0x2E, 0x03};
  if (!altTyped && (modifiers & pc::kAlt) && !AltGr(k.controlState) && c < 0x80)
    return pc::PcAltKeyOf(static_cast<uint8_t>(c));
  uint8_t scan = altTyped || k.scanCode >= 0x80 ? 0 : static_cast<uint8_t>(k.scanCode);
  if (c < 0x80) {
    if (scan == 0) scan = pc::PcKeyOfByte(static_cast<uint8_t>(c)).scan;
    return TypedKey{KeyEvent::Key, scan, static_cast<uint8_t>(c)};
  }
  int byte = UnicodeToCp437(c);
  if (byte < 0) return std::nullopt;
  return TypedKey{KeyEvent::Key, scan, static_cast<uint8_t>(byte)};
}

}  // namespace win
