// The key decoder: the grammar of terminal key sequences, which become PC keys through the
// PC keyboard's tables.
#include "host/terminal/term/key_decoder.h"

#include <algorithm>
#include <string_view>

#include "codepage/cp437.h"
#include "codepage/utf8.h"
#include "machine/key_codes.h"

namespace terminal {
namespace {

using keys::kEsc;

// The final byte of CSI 1;m X and SS3 X forms.
bool KeyOfFinal(uint8_t final, pc::NamedKey& key) {
  switch (final) {
    case 'A': key = pc::NamedKey::Up; return true;
    case 'B': key = pc::NamedKey::Down; return true;
    case 'C': key = pc::NamedKey::Right; return true;
    case 'D': key = pc::NamedKey::Left; return true;
    case 'H': key = pc::NamedKey::Home; return true;
    case 'F': key = pc::NamedKey::End; return true;
    case 'P': key = pc::NamedKey::F1; return true;
    case 'Q': key = pc::NamedKey::F2; return true;
    case 'R': key = pc::NamedKey::F3; return true;
    case 'S': key = pc::NamedKey::F4; return true;
    case 'Z': key = pc::NamedKey::BackTab; return true;
    case 'M': key = pc::NamedKey::KeypadEnter; return true;
    default: return false;
  }
}

// The number of CSI n ~ forms.
bool KeyOfTilde(int n, pc::NamedKey& key) {
  static constexpr struct {
    int number;
    pc::NamedKey key;
  } kTilde[] = {
      {1, pc::NamedKey::Home}, {2, pc::NamedKey::Ins},  {3, pc::NamedKey::Del},  {4, pc::NamedKey::End},
      {5, pc::NamedKey::PgUp}, {6, pc::NamedKey::PgDn}, {7, pc::NamedKey::Home}, {8, pc::NamedKey::End},
      {11, pc::NamedKey::F1},  {12, pc::NamedKey::F2},  {13, pc::NamedKey::F3},  {14, pc::NamedKey::F4},
      {15, pc::NamedKey::F5},  {17, pc::NamedKey::F6},  {18, pc::NamedKey::F7},  {19, pc::NamedKey::F8},
      {20, pc::NamedKey::F9},  {21, pc::NamedKey::F10}, {23, pc::NamedKey::F11}, {24, pc::NamedKey::F12},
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
  return static_cast<uint8_t>((p.values[1] - 1) & (pc::kShift | pc::kAlt | pc::kCtrl));
}

// The keys decoded so far and the room for them.
struct KeyOut {
  pc::TypedKey* keys;
  size_t count;
};

void Emit(KeyOut& out, pc::TypedKey key) { out.keys[out.count++] = key; }

// A complete CSI sequence from `at` (ESC '[' ...) ending at `end` (its final byte).
void EmitCsi(std::string_view in, size_t at, size_t end, KeyOut& out) {
  uint8_t final = static_cast<uint8_t>(in[end]);
  Params p = ParseParams(in, at + 2, end);
  if (!p.valid) return;
  pc::NamedKey key;
  if (final == '~') {
    if (p.count >= 1 && KeyOfTilde(p.values[0], key)) Emit(out, pc::PcKeyOf(key, ModifiersOf(p)));
  } else if (KeyOfFinal(final, key) && final != 'M') {
    Emit(out, pc::PcKeyOf(key, ModifiersOf(p)));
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
  pc::NamedKey key;
  if (!p.valid || !KeyOfFinal(final, key)) return;
  // SS3 forms carry the modifier as their only number (ESC O 5 P).
  uint8_t modifiers = p.count == 1 && p.values[0] >= 2 ? static_cast<uint8_t>((p.values[0] - 1) & 7) : ModifiersOf(p);
  Emit(out, pc::PcKeyOf(key, modifiers));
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
size_t MatchKeyString(const KeyDecoder& d, std::string_view in, size_t at, pc::NamedKey& key, bool& prefix) {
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
  pc::NamedKey key;
  bool prefix = false;
  if (size_t n = MatchKeyString(d, in, at, key, prefix)) {
    Emit(out, pc::PcKeyOf(key, 0));
    return n;
  }
  if (prefix && !timedOut) return 0;
  size_t rest = in.size() - at;
  if (rest == 1) {
    if (!timedOut) return 0;
    Emit(out, pc::PcKeyOfByte(kEsc));
    return 1;
  }
  uint8_t next = static_cast<uint8_t>(in[at + 1]);
  if (next == '[' || next == 'O') {
    size_t n = next == '[' ? CsiLength(in, at) : Ss3Length(in, at);
    if (n == 0 && !timedOut) return 0;
    if (n == 0 && rest == 2) {  // Esc then '[' or 'O' on their own: Alt with that key
      Emit(out, pc::PcAltKeyOf(next));
      return 2;
    }
    if (n == 0) return rest;  // a broken sequence
    if (next == '[' && n >= 3 && in[at + n - 1] != '[' && static_cast<uint8_t>(in[at + 2]) == '[') {
      uint8_t f = static_cast<uint8_t>(in[at + 3]);
      if (f >= 'A' && f <= 'E')
        Emit(out, pc::PcKeyOf(static_cast<pc::NamedKey>(static_cast<int>(pc::NamedKey::F1) + f - 'A'), 0));
      return n;
    }
    if (next == '[')
      EmitCsi(in, at, at + n - 1, out);
    else
      EmitSs3(in, at, n, out);
    return n;
  }
  if (next >= 0x20 && next <= 0x7F) {
    Emit(out, pc::PcAltKeyOf(next));
    return 2;
  }
  Emit(out, pc::PcKeyOfByte(kEsc));  // Esc, then a control byte of its own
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
    Emit(out, EighthBitAlt(lead) ? pc::PcAltKeyOf(lead & 0x7F) : pc::TypedKey{pc::KeyEvent::Key, 0, lead});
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
    Emit(out, pc::PcAltKeyOf(static_cast<uint8_t>(c & 0x7F)));
    return n;
  }
  int code = Cp437OfGlyph(c);
  if (code >= 0x80) Emit(out, pc::TypedKey{pc::KeyEvent::Key, 0, static_cast<uint8_t>(code)});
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

size_t DecodeKeys(const KeyDecoder& d, std::string_view in, bool escTimedOut, pc::TypedKey* keys, size_t room,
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
      Emit(out, pc::PcKeyOfByte(b));
      used = 1;
    }
    if (used == 0) break;
    at += used;
  }
  count = out.count;
  return at;
}

void DecodeKeys(const KeyDecoder& d, std::string& in, bool escTimedOut, std::vector<pc::TypedKey>& out) {
  size_t had = out.size(), count = 0;
  out.resize(had + in.size());
  size_t used = DecodeKeys(d, in, escTimedOut, out.data() + had, in.size(), count);
  out.resize(had + count);
  in.erase(0, used);
}

}  // namespace terminal
