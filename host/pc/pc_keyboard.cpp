// The PC keyboard's tables: the scan codes of the keys of a US keyboard and the extended
// codes of the named keys with their modifiers.
#include "host/pc/pc_keyboard.h"

#include "machine/key_codes.h"

namespace pc {
namespace {

// One key of the main keyboard: the characters it types without and with Shift.
struct KeyRow {
  char plain, shifted;
  uint8_t scan;
};

// Each character stands in one row only, because MakeScanTable stores by character and a later row
// would overwrite an earlier one. 47 keys with two characters and the space bar with one cover the
// 95 printable ASCII characters.
constexpr KeyRow kKeyRows[] = {
    {'1', '!', 0x02},  {'2', '@', 0x03}, {'3', '#', 0x04}, {'4', '$', 0x05}, {'5', '%', 0x06},  {'6', '^', 0x07},
    {'7', '&', 0x08},  {'8', '*', 0x09}, {'9', '(', 0x0A}, {'0', ')', 0x0B}, {'-', '_', 0x0C},  {'=', '+', 0x0D},
    {'q', 'Q', 0x10},  {'w', 'W', 0x11}, {'e', 'E', 0x12}, {'r', 'R', 0x13}, {'t', 'T', 0x14},  {'y', 'Y', 0x15},
    {'u', 'U', 0x16},  {'i', 'I', 0x17}, {'o', 'O', 0x18}, {'p', 'P', 0x19}, {'[', '{', 0x1A},  {']', '}', 0x1B},
    {'a', 'A', 0x1E},  {'s', 'S', 0x1F}, {'d', 'D', 0x20}, {'f', 'F', 0x21}, {'g', 'G', 0x22},  {'h', 'H', 0x23},
    {'j', 'J', 0x24},  {'k', 'K', 0x25}, {'l', 'L', 0x26}, {';', ':', 0x27}, {'\'', '"', 0x28}, {'`', '~', 0x29},
    {'\\', '|', 0x2B}, {'z', 'Z', 0x2C}, {'x', 'X', 0x2D}, {'c', 'C', 0x2E}, {'v', 'V', 0x2F},  {'b', 'B', 0x30},
    {'n', 'N', 0x31},  {'m', 'M', 0x32}, {',', '<', 0x33}, {'.', '>', 0x34}, {'/', '?', 0x35},  {' ', ' ', 0x39},
};
static_assert(sizeof(kKeyRows) / sizeof(kKeyRows[0]) == 48, "the printable keys of a US keyboard");

// Scan code of the key that types each ASCII byte; control bytes are Ctrl with a key.
struct ScanTable {
  uint8_t scan[128];
};

constexpr ScanTable MakeScanTable() {
  ScanTable t{};
  for (const KeyRow& row : kKeyRows) {
    t.scan[static_cast<uint8_t>(row.plain)] = row.scan;
    t.scan[static_cast<uint8_t>(row.shifted)] = row.scan;
  }
  // Reads the lowercase letters' entries, so the loop over the rows must have run first: c = 3
  // copies the entry of 'c', 0x2E.
  for (int c = 1; c <= 26; ++c) t.scan[c] = t.scan['a' + c - 1];  // Ctrl-A to Ctrl-Z
  t.scan[0x00] = 0x03;                                            // Ctrl-@
  t.scan[keys::kBackspace] = 0x0E;                                // Backspace
  t.scan[0x09] = 0x0F;                                            // Tab
  t.scan[0x0A] = 0x1C;                                            // Enter
  t.scan[keys::kEnter] = 0x1C;
  t.scan[keys::kEsc] = 0x01;
  // This byte and the next three take the key that types the character 0x40 higher: 0x1E + 0x40 is
  // '^', on the 6 key, so 0x07.
  t.scan[0x1C] = 0x2B;  // Ctrl-backslash
  t.scan[0x1D] = 0x1B;  // Ctrl-]
  t.scan[0x1E] = 0x07;  // Ctrl-^
  t.scan[0x1F] = 0x0C;  // Ctrl-_
  t.scan[0x7F] = 0x0E;  // Backspace as DEL
  return t;
}

constexpr ScanTable kScan = MakeScanTable();

// Extended key codes: plain, with Shift, with Ctrl, with Alt. The BIOS gives Alt precedence
// over Ctrl and Ctrl over Shift; 0 means the plain code.
struct ExtendedRow {
  NamedKey key;
  uint8_t plain, shift, ctrl, alt;
};

// A 0 sends PcKeyOf on to the next lower modifier and at last to the plain code, so Shift-Up gives
// the same code as Up. The codes of F1 to F10 go up by one from row to row in each modifier
// column; F11 and F12 lie outside those runs.
constexpr ExtendedRow kExtendedRows[] = {
    {NamedKey::Up, keys::kUp, 0, 0x8D, 0x98},
    {NamedKey::Down, keys::kDown, 0, 0x91, 0xA0},
    {NamedKey::Left, keys::kLeft, 0, 0x73, 0x9B},
    {NamedKey::Right, keys::kRight, 0, 0x74, 0x9D},
    {NamedKey::Home, keys::kHome, 0, keys::kCtrlHome, 0x97},
    {NamedKey::End, keys::kEnd, 0, keys::kCtrlEnd, 0x9F},
    {NamedKey::PgUp, keys::kPgUp, 0, keys::kCtrlPgUp, 0x99},
    {NamedKey::PgDn, keys::kPgDn, 0, keys::kCtrlPgDn, 0xA1},
    {NamedKey::Ins, keys::kIns, 0, 0x92, 0xA2},
    {NamedKey::Del, keys::kDel, 0, 0x93, 0xA3},
    {NamedKey::F1, keys::kF1, keys::kShiftF1, keys::kCtrlF1, keys::kAltF1},
    {NamedKey::F2, keys::kF2, keys::kShiftF1 + 1, keys::kCtrlF1 + 1, keys::kAltF1 + 1},
    {NamedKey::F3, keys::kF3, keys::kShiftF1 + 2, keys::kCtrlF1 + 2, keys::kAltF1 + 2},
    {NamedKey::F4, keys::kF4, keys::kShiftF1 + 3, keys::kCtrlF1 + 3, keys::kAltF1 + 3},
    {NamedKey::F5, keys::kF5, keys::kShiftF1 + 4, keys::kCtrlF1 + 4, keys::kAltF1 + 4},
    {NamedKey::F6, keys::kF6, keys::kShiftF1 + 5, keys::kCtrlF1 + 5, keys::kAltF1 + 5},
    {NamedKey::F7, keys::kF7, keys::kShiftF1 + 6, keys::kCtrlF1 + 6, keys::kAltF1 + 6},
    {NamedKey::F8, keys::kF8, keys::kShiftF1 + 7, keys::kCtrlF1 + 7, keys::kAltF1 + 7},
    {NamedKey::F9, keys::kF9, keys::kShiftF1 + 8, keys::kCtrlF1 + 8, keys::kAltF1 + 8},
    {NamedKey::F10, keys::kF10, keys::kShiftF1 + 9, keys::kCtrlF1 + 9, keys::kAltF1 + 9},
    {NamedKey::F11, 0x85, 0x87, 0x89, 0x8B},
    {NamedKey::F12, 0x86, 0x88, 0x8A, 0x8C},
    {NamedKey::BackTab, 0x0F, 0, 0, 0},
    {NamedKey::KeypadEnter, 0x1C, 0, 0, 0},
};
static_assert(sizeof(kExtendedRows) / sizeof(kExtendedRows[0]) == kNamedKeyCount, "one row per named key");

// The size check alone would pass two rows swapped or one key given twice; this compares each
// row's key with its position. A new NamedKey needs its row at the same place.
constexpr bool RowsInKeyOrder() {
  for (int i = 0; i < static_cast<int>(sizeof(kExtendedRows) / sizeof(kExtendedRows[0])); ++i)
    if (static_cast<int>(kExtendedRows[i].key) != i) return false;
  return true;
}
static_assert(RowsInKeyOrder(), "rows are indexed by NamedKey");

}  // namespace

TypedKey PcKeyOf(NamedKey key, uint8_t modifiers) {
  const ExtendedRow& row = kExtendedRows[static_cast<int>(key)];
  uint8_t scan = row.plain;
  // Each test asks for the modifier and a nonzero code, so with several modifiers the first that
  // has a code wins: Ctrl-Alt-Up gives 0x98, Ctrl-Shift-Up 0x8D.
  if ((modifiers & kAlt) && row.alt)
    scan = row.alt;
  else if ((modifiers & kCtrl) && row.ctrl)
    scan = row.ctrl;
  else if ((modifiers & kShift) && row.shift)
    scan = row.shift;
  uint8_t character = key == NamedKey::KeypadEnter ? keys::kEnter : 0;
  return TypedKey{KeyEvent::Key, scan, character};
}

TypedKey PcKeyOfByte(uint8_t byte) {
  // Must come before the lookup, which would find the same C key, 0x2E, but give an ordinary Key
  // event instead of Break.
  if (byte == 0x03) return TypedKey{KeyEvent::Break, 0x2E, 0x03};
  if (byte == 0x1A) return TypedKey{KeyEvent::Suspend, 0x2C, 0x1A};
  if (byte == 0x0A || byte == keys::kEnter) return TypedKey{KeyEvent::Key, 0x1C, keys::kEnter};
  // DEL and backspace become one character here; the lookup would hand DEL on as 0x7F.
  if (byte == 0x7F || byte == keys::kBackspace) return TypedKey{KeyEvent::Key, 0x0E, keys::kBackspace};
  if (byte == 0x00) return TypedKey{KeyEvent::Key, 0x03, 0x00};
  // A byte from 0x80 up has no key in the table and keeps its value with scan code 0; 'A' gives
  // 0x1E with 0x41.
  uint8_t scan = byte < 0x80 ? kScan.scan[byte] : 0;
  return TypedKey{KeyEvent::Key, scan, byte};
}

TypedKey PcAltKeyOf(uint8_t c) {
  // With Alt the digits, minus and equals have codes of their own instead of the key's scan code,
  // so they are tested before the lookup at the end.
  if (c >= '1' && c <= '9') return TypedKey{KeyEvent::Key, keys::AltDigit(static_cast<uint8_t>(c - '0')), 0};
  if (c == '0') return TypedKey{KeyEvent::Key, keys::kAlt0, 0};
  if (c == '-' || c == '_') return TypedKey{KeyEvent::Key, 0x82, 0};
  if (c == '=' || c == '+') return TypedKey{KeyEvent::Key, 0x83, 0};
  if (c == 0x7F) return TypedKey{KeyEvent::Key, 0x0E, 0};
  // The character is 0 whatever was typed, so 'a' and 'A' both give 0x1E with 0; from 0x80 up the
  // scan code is 0 as well.
  return TypedKey{KeyEvent::Key, c < 0x80 ? kScan.scan[c] : uint8_t{0}, 0};
}

}  // namespace pc
