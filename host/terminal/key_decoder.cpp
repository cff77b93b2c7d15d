// The key decoder: tables of PC scan codes for the keys of a US keyboard and for the
// extended keys with their modifiers, and the grammar of terminal key sequences.
#include "host/terminal/key_decoder.h"

#include <algorithm>
#include <string_view>

#include "codepage/cp437.h"
#include "codepage/utf8.h"
#include "screen/key_codes.h"

namespace terminal {
namespace {

using keys::kEsc;

// One key of the main keyboard: the characters it types without and with Shift.
struct KeyRow {
  char plain, shifted;
  uint8_t scan;
};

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
  for (int c = 1; c <= 26; ++c) t.scan[c] = t.scan['a' + c - 1];  // Ctrl-A to Ctrl-Z
  t.scan[0x00] = 0x03;                                            // Ctrl-@
  t.scan[keys::kBackspace] = 0x0E;                                // Backspace
  t.scan[0x09] = 0x0F;                                            // Tab
  t.scan[0x0A] = 0x1C;                                            // Enter
  t.scan[keys::kEnter] = 0x1C;
  t.scan[keys::kEsc] = 0x01;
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
static_assert(sizeof(kExtendedRows) / sizeof(kExtendedRows[0]) == static_cast<int>(NamedKey::KeypadEnter) + 1,
              "one row per named key");

constexpr bool RowsInKeyOrder() {
  for (int i = 0; i < static_cast<int>(sizeof(kExtendedRows) / sizeof(kExtendedRows[0])); ++i)
    if (static_cast<int>(kExtendedRows[i].key) != i) return false;
  return true;
}
static_assert(RowsInKeyOrder(), "rows are indexed by NamedKey");

// The final byte of CSI 1;m X and SS3 X forms.
bool KeyOfFinal(uint8_t final, NamedKey& key) {
  switch (final) {
    case 'A': key = NamedKey::Up; return true;
    case 'B': key = NamedKey::Down; return true;
    case 'C': key = NamedKey::Right; return true;
    case 'D': key = NamedKey::Left; return true;
    case 'H': key = NamedKey::Home; return true;
    case 'F': key = NamedKey::End; return true;
    case 'P': key = NamedKey::F1; return true;
    case 'Q': key = NamedKey::F2; return true;
    case 'R': key = NamedKey::F3; return true;
    case 'S': key = NamedKey::F4; return true;
    case 'Z': key = NamedKey::BackTab; return true;
    case 'M': key = NamedKey::KeypadEnter; return true;
    default: return false;
  }
}

// The number of CSI n ~ forms.
bool KeyOfTilde(int n, NamedKey& key) {
  static constexpr struct {
    int number;
    NamedKey key;
  } kTilde[] = {
      {1, NamedKey::Home}, {2, NamedKey::Ins},  {3, NamedKey::Del},  {4, NamedKey::End},  {5, NamedKey::PgUp},
      {6, NamedKey::PgDn}, {7, NamedKey::Home}, {8, NamedKey::End},  {11, NamedKey::F1},  {12, NamedKey::F2},
      {13, NamedKey::F3},  {14, NamedKey::F4},  {15, NamedKey::F5},  {17, NamedKey::F6},  {18, NamedKey::F7},
      {19, NamedKey::F8},  {20, NamedKey::F9},  {21, NamedKey::F10}, {23, NamedKey::F11}, {24, NamedKey::F12},
  };
  for (const auto& row : kTilde) {
    if (row.number == n) {
      key = row.key;
      return true;
    }
  }
  return false;
}

// Parameters of a CSI or SS3 sequence: up to two numbers separated by ';'.
struct Params {
  int values[2] = {0, 0};
  int count = 0;
  bool valid = true;
};

Params ParseParams(std::string_view s, size_t from, size_t to) {
  Params p;
  if (from == to) return p;
  p.count = 1;
  for (size_t i = from; i < to; ++i) {
    char c = s[i];
    if (c >= '0' && c <= '9') {
      if (p.count <= 2) p.values[p.count - 1] = std::min(p.values[p.count - 1] * 10 + (c - '0'), 9999);
    } else if (c == ';') {
      ++p.count;
    } else {
      p.valid = false;
    }
  }
  if (p.count > 2) p.valid = false;
  return p;
}

uint8_t ModifiersOf(const Params& p) {
  if (p.count < 2 || p.values[1] < 2) return 0;
  return static_cast<uint8_t>((p.values[1] - 1) & (kShift | kAlt | kCtrl));
}

// The keys decoded so far and the room for them.
struct KeyOut {
  DecodedKey* keys;
  size_t count;
};

void Emit(KeyOut& out, DecodedKey key) { out.keys[out.count++] = key; }

// A complete CSI sequence from `at` (ESC '[' ...) ending at `end` (its final byte).
void EmitCsi(std::string_view in, size_t at, size_t end, KeyOut& out) {
  uint8_t final = static_cast<uint8_t>(in[end]);
  Params p = ParseParams(in, at + 2, end);
  if (!p.valid) return;
  NamedKey key;
  if (final == '~') {
    if (p.count >= 1 && KeyOfTilde(p.values[0], key)) Emit(out, PcKeyOf(key, ModifiersOf(p)));
  } else if (KeyOfFinal(final, key) && final != 'M') {
    Emit(out, PcKeyOf(key, ModifiersOf(p)));
  }
}

// Length of the CSI sequence at `at`, 0 when it is not complete yet.
size_t CsiLength(std::string_view in, size_t at) {
  for (size_t i = at + 2; i < in.size(); ++i) {
    uint8_t c = static_cast<uint8_t>(in[i]);
    if (c >= 0x40 && c <= 0x7E) {
      // The Linux console sends F1 to F5 as CSI [ A to CSI [ E.
      if (c == '[' && i == at + 2) return i + 1 < in.size() ? i + 2 - at : 0;
      return i + 1 - at;
    }
    if (c < 0x20 || c > 0x3F) return i - at;  // broken off: drop what came so far
  }
  return 0;
}

// Length of the SS3 sequence at `at` (ESC 'O' digits;... final), 0 when not complete.
size_t Ss3Length(std::string_view in, size_t at) {
  for (size_t i = at + 2; i < in.size(); ++i) {
    uint8_t c = static_cast<uint8_t>(in[i]);
    if (c >= 0x40 && c <= 0x7E) return i + 1 - at;
    if (c < 0x30 || c > 0x3F) return i - at;
  }
  return 0;
}

void EmitSs3(std::string_view in, size_t at, size_t length, KeyOut& out) {
  size_t end = at + length - 1;
  uint8_t final = static_cast<uint8_t>(in[end]);
  Params p = ParseParams(in, at + 2, end);
  NamedKey key;
  if (!p.valid || !KeyOfFinal(final, key)) return;
  // SS3 forms carry the modifier as their only number (ESC O 5 P).
  uint8_t modifiers = p.count == 1 && p.values[0] >= 2 ? static_cast<uint8_t>((p.values[0] - 1) & 7) : ModifiersOf(p);
  Emit(out, PcKeyOf(key, modifiers));
}

// Byte by byte: most key strings part from the input within their first bytes, sooner than
// a call of memcmp would return.
bool SameBytes(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// Matches the terminal's own key strings at `at` (an Esc): the length of the longest full
// match, and whether the bytes there are a proper prefix of a longer string. Only the
// strings of the input's second and third bytes can match; of those of two bytes, the first
// matches when no longer one does.
size_t MatchKeyString(const KeyDecoder& d, std::string_view in, size_t at, NamedKey& key, bool& prefix) {
  size_t rest = in.size() - at;
  prefix = rest == 1 && !d.strings.empty();
  if (rest == 1) return 0;
  uint16_t group = d.groupOf[static_cast<uint8_t>(in[at + 1])];
  if (group == 0) return 0;
  const KeyGroup& g = d.groups[group - 1];
  if (rest >= 3) {
    const char* here = in.data() + at;
    const KeyRun& run = g.byThird[static_cast<uint8_t>(in[at + 2])];
    for (uint16_t i = run.begin; i < run.end; ++i) {
      const KeyString& s = d.strings[i];
      if (!SameBytes(s.bytes.data() + 3, here + 3, std::min(s.bytes.size(), rest) - 3)) continue;
      if (s.bytes.size() > rest) {
        prefix = true;
        continue;
      }
      key = s.key;
      return s.bytes.size();
    }
  } else {
    prefix = g.pairs.end - g.pairs.begin < g.all.end - g.all.begin;
  }
  if (g.pairs.begin == g.pairs.end) return 0;
  key = d.strings[g.pairs.begin].key;
  return 2;
}

// Decodes what starts with ESC at `at`; returns the bytes used, or 0 to wait for more.
size_t DecodeEscape(const KeyDecoder& d, std::string_view in, size_t at, bool timedOut, KeyOut& out) {
  NamedKey key;
  bool prefix = false;
  if (size_t n = MatchKeyString(d, in, at, key, prefix)) {
    Emit(out, PcKeyOf(key, 0));
    return n;
  }
  if (prefix && !timedOut) return 0;
  size_t rest = in.size() - at;
  if (rest == 1) {
    if (!timedOut) return 0;
    Emit(out, PcKeyOfByte(kEsc));
    return 1;
  }
  uint8_t next = static_cast<uint8_t>(in[at + 1]);
  if (next == '[' || next == 'O') {
    size_t n = next == '[' ? CsiLength(in, at) : Ss3Length(in, at);
    if (n == 0 && !timedOut) return 0;
    if (n == 0 && rest == 2) {  // Esc then '[' or 'O' on their own: Alt with that key
      Emit(out, PcAltKeyOf(next));
      return 2;
    }
    if (n == 0) return rest;  // a broken sequence
    if (next == '[' && n >= 3 && in[at + n - 1] != '[' && static_cast<uint8_t>(in[at + 2]) == '[') {
      uint8_t f = static_cast<uint8_t>(in[at + 3]);
      if (f >= 'A' && f <= 'E') Emit(out, PcKeyOf(static_cast<NamedKey>(static_cast<int>(NamedKey::F1) + f - 'A'), 0));
      return n;
    }
    if (next == '[')
      EmitCsi(in, at, at + n - 1, out);
    else
      EmitSs3(in, at, n, out);
    return n;
  }
  if (next >= 0x20 && next <= 0x7F) {
    Emit(out, PcAltKeyOf(next));
    return 2;
  }
  Emit(out, PcKeyOfByte(kEsc));  // Esc, then a control byte of its own
  return 1;
}

// A stock xterm sends Alt with a key as the key's character with its eighth bit set: the
// byte itself in an 8-bit locale, that byte's character (U+0080 to U+00FF) in UTF-8. From
// Alt-0 (B0h) to Alt-DEL (FFh) these are taken as the Alt keys; below B0h lie the C1 controls
// and Alt with punctuation, whose characters (the pound sign, the inverted marks) stay as they
// are. None of them can be typed into the line editor, so nothing typed is lost.
constexpr char32_t kFirstEighthBitAlt = 0xB0, kLastEighthBitAlt = 0xFF;

bool EighthBitAlt(char32_t c) { return c >= kFirstEighthBitAlt && c <= kLastEighthBitAlt; }

// Decodes a character from 80h on; returns the bytes used, or 0 to wait for more.
size_t DecodeHighByte(const KeyDecoder& d, std::string_view in, size_t at, bool timedOut, KeyOut& out) {
  uint8_t lead = static_cast<uint8_t>(in[at]);
  if (!d.utf8) {
    Emit(out, EighthBitAlt(lead) ? PcAltKeyOf(lead & 0x7F) : DecodedKey{KeyEvent::Key, 0, lead});
    return 1;
  }
  size_t n = Utf8Length(lead);
  if (n == 0) return 1;
  if (in.size() - at < n) return timedOut ? in.size() - at : 0;
  for (size_t i = 1; i < n; ++i)
    if ((static_cast<uint8_t>(in[at + i]) & 0xC0) != 0x80) return i;  // broken: drop the bytes so far
  char32_t c = 0;
  if (DecodeUtf8(in.substr(at, n), 0, c) == 0) return n;  // an ill-formed value
  if (EighthBitAlt(c)) {
    Emit(out, PcAltKeyOf(static_cast<uint8_t>(c & 0x7F)));
    return n;
  }
  int code = Cp437OfGlyph(c);
  if (code >= 0x80) Emit(out, DecodedKey{KeyEvent::Key, 0, static_cast<uint8_t>(code)});
  return n;
}

}  // namespace

KeyDecoder MakeKeyDecoder(std::vector<KeyString> strings, bool utf8) {
  KeyDecoder d;
  for (KeyString& s : strings)
    if (s.bytes.size() >= 2 && static_cast<uint8_t>(s.bytes[0]) == kEsc) d.strings.push_back(std::move(s));
  // Stable: strings of the same bytes keep their order, the first of them is the one taken.
  auto third = [](const KeyString& s) { return s.bytes.size() >= 3 ? static_cast<uint8_t>(s.bytes[2]) + 1 : 0; };
  std::stable_sort(d.strings.begin(), d.strings.end(), [&](const KeyString& a, const KeyString& b) {
    uint8_t secondA = static_cast<uint8_t>(a.bytes[1]), secondB = static_cast<uint8_t>(b.bytes[1]);
    if (secondA != secondB) return secondA < secondB;
    if (third(a) != third(b)) return third(a) < third(b);
    return a.bytes.size() > b.bytes.size();
  });
  for (size_t i = 0; i < d.strings.size(); ++i) {
    const std::string& bytes = d.strings[i].bytes;
    uint16_t& group = d.groupOf[static_cast<uint8_t>(bytes[1])];
    if (group == 0) {
      d.groups.emplace_back();
      group = static_cast<uint16_t>(d.groups.size());
      d.groups.back().all.begin = d.groups.back().pairs.begin = d.groups.back().pairs.end = static_cast<uint16_t>(i);
    }
    KeyGroup& g = d.groups[group - 1];
    KeyRun& run = bytes.size() == 2 ? g.pairs : g.byThird[static_cast<uint8_t>(bytes[2])];
    if (run.begin == run.end) run.begin = static_cast<uint16_t>(i);
    run.end = g.all.end = static_cast<uint16_t>(i + 1);
  }
  d.utf8 = utf8;
  return d;
}

DecodedKey PcKeyOf(NamedKey key, uint8_t modifiers) {
  const ExtendedRow& row = kExtendedRows[static_cast<int>(key)];
  uint8_t scan = row.plain;
  if ((modifiers & kAlt) && row.alt)
    scan = row.alt;
  else if ((modifiers & kCtrl) && row.ctrl)
    scan = row.ctrl;
  else if ((modifiers & kShift) && row.shift)
    scan = row.shift;
  uint8_t character = key == NamedKey::KeypadEnter ? keys::kEnter : 0;
  return DecodedKey{KeyEvent::Key, scan, character};
}

DecodedKey PcKeyOfByte(uint8_t byte) {
  if (byte == 0x03) return DecodedKey{KeyEvent::Break, 0x2E, 0x03};
  if (byte == 0x1A) return DecodedKey{KeyEvent::Suspend, 0x2C, 0x1A};
  if (byte == 0x0A || byte == keys::kEnter) return DecodedKey{KeyEvent::Key, 0x1C, keys::kEnter};
  if (byte == 0x7F || byte == keys::kBackspace) return DecodedKey{KeyEvent::Key, 0x0E, keys::kBackspace};
  if (byte == 0x00) return DecodedKey{KeyEvent::Key, 0x03, 0x00};
  uint8_t scan = byte < 0x80 ? kScan.scan[byte] : 0;
  return DecodedKey{KeyEvent::Key, scan, byte};
}

DecodedKey PcAltKeyOf(uint8_t c) {
  if (c >= '1' && c <= '9') return DecodedKey{KeyEvent::Key, keys::AltDigit(static_cast<uint8_t>(c - '0')), 0};
  if (c == '0') return DecodedKey{KeyEvent::Key, keys::kAlt0, 0};
  if (c == '-' || c == '_') return DecodedKey{KeyEvent::Key, 0x82, 0};
  if (c == '=' || c == '+') return DecodedKey{KeyEvent::Key, 0x83, 0};
  if (c == 0x7F) return DecodedKey{KeyEvent::Key, 0x0E, 0};
  return DecodedKey{KeyEvent::Key, c < 0x80 ? kScan.scan[c] : uint8_t{0}, 0};
}

size_t DecodeKeys(const KeyDecoder& d, std::string_view in, bool escTimedOut, DecodedKey* keys, size_t room,
                  size_t& count) {
  KeyOut out{keys, 0};
  size_t at = 0;
  while (at < in.size() && out.count < room) {
    uint8_t b = static_cast<uint8_t>(in[at]);
    size_t used;
    if (b == kEsc) {
      used = DecodeEscape(d, in, at, escTimedOut, out);
    } else if (b >= 0x80) {
      used = DecodeHighByte(d, in, at, escTimedOut, out);
    } else {
      Emit(out, PcKeyOfByte(b));
      used = 1;
    }
    if (used == 0) break;
    at += used;
  }
  count = out.count;
  return at;
}

void DecodeKeys(const KeyDecoder& d, std::string& in, bool escTimedOut, std::vector<DecodedKey>& out) {
  size_t had = out.size(), count = 0;
  out.resize(had + in.size());
  size_t used = DecodeKeys(d, in, escTimedOut, out.data() + had, in.size(), count);
  out.resize(had + count);
  in.erase(0, used);
}

}  // namespace terminal
