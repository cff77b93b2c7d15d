// The key decoder: terminal bytes to PC keyboard codes, one row per case.
#include "host/terminal/term/key_decoder.h"

#include <gtest/gtest.h>

#include "host/terminal/term/capabilities.h"

namespace terminal {
namespace {

// One row of a decoding table, filled in field order, so what a row expects stands beside the
// bytes that cause it. The text in `what` is printed when the row fails.
struct KeyCase {
  const char* what;
  std::string bytes;
  // Tells the decoder that no more bytes came in time. It settles input that could still grow: a
  // lone 1Bh stays in the input when false and becomes Esc when true.
  bool timedOut;
  std::vector<pc::TypedKey> keys;
  // Rows that use up their whole input omit this, so the default of 0 is itself checked: bytes
  // that give no key must still be consumed.
  size_t left = 0;  // bytes kept for a longer key
};

// A key with a character. Scan code 0 stands in the rows for characters that come from the code
// page and not from a key of the keyboard.
pc::TypedKey K(uint8_t scan, uint8_t character) { return pc::TypedKey{pc::KeyEvent::Key, scan, character}; }
// A key without a character, such as an arrow, function or Alt key: character 0, and the scan code
// alone tells which.
pc::TypedKey X(uint8_t scan) { return pc::TypedKey{pc::KeyEvent::Key, scan, 0}; }

// Turns keys into text so that one EXPECT_EQ compares the whole sequence and prints it readably on
// failure. The event number is part of the text, so a Break and a Key with the same codes still
// differ.
std::string Show(const std::vector<pc::TypedKey>& keys) {
  std::string s;
  char buf[32];
  for (const pc::TypedKey& k : keys) {
    std::snprintf(buf, sizeof buf, "[%d %02X %02X]", static_cast<int>(k.event), k.scan, k.character);
    s += buf;
  }
  return s;
}

// The decoder for a terminal type's own key strings, with UTF-8 input on. EXPECT is used because
// ASSERT cannot return from a function that gives a value; after a failed load the test goes on
// and is marked failed.
KeyDecoder DecoderFor(const char* term) {
  Capabilities caps;
  std::string error;
  EXPECT_TRUE(LoadCapabilities(term, caps, error)) << term << ": " << error;
  return MakeKeyDecoder(caps.keys, true);
}

void CheckRows(const KeyDecoder& decoder, const std::vector<KeyCase>& rows) {
  for (const KeyCase& row : rows) {
    // A copy, because DecodeKeys removes the bytes it has used from the string; what remains
    // afterwards is compared with `left`.
    std::string input = row.bytes;
    std::vector<pc::TypedKey> out;
    DecodeKeys(decoder, input, row.timedOut, out);
    EXPECT_EQ(Show(out), Show(row.keys)) << row.what;
    EXPECT_EQ(input.size(), row.left) << row.what;
  }
}

// Keys without an escape sequence. CE B1 is U+03B1, which code page 437 has at E0h; C5 93 is a
// complete character the code page lacks, so it is consumed without a key, while C3 alone is a
// first byte and is kept.
const std::vector<KeyCase> kPlainKeys = {
    {"letter", "a", false, {K(0x1E, 'a')}},
    {"capital", "D", false, {K(0x20, 'D')}},
    {"digit", "1", false, {K(0x02, '1')}},
    {"shifted digit", "!", false, {K(0x02, '!')}},
    {"space", " ", false, {K(0x39, ' ')}},
    {"slash", "/", false, {K(0x35, '/')}},
    {"Enter as CR", "\r", false, {K(0x1C, 0x0D)}},
    {"Enter as LF", "\n", false, {K(0x1C, 0x0D)}},
    {"Backspace as DEL", "\x7f", false, {K(0x0E, 0x08)}},
    {"Backspace as BS", "\b", false, {K(0x0E, 0x08)}},
    {"Tab", "\t", false, {K(0x0F, 0x09)}},
    {"Ctrl-A", "\x01", false, {K(0x1E, 0x01)}},
    {"Ctrl-C is Ctrl-Break", "\x03", false, {pc::TypedKey{pc::KeyEvent::Break, 0x2E, 0x03}}},
    {"Ctrl-Z suspends", "\x1a", false, {pc::TypedKey{pc::KeyEvent::Suspend, 0x2C, 0x1A}}},
    {"several at once", "ab\r", false, {K(0x1E, 'a'), K(0x30, 'b'), K(0x1C, 0x0D)}},
    {"UTF-8 letter in code page 437", "\xce\xb1", false, {K(0, 0xE0)}},
    {"UTF-8 sign in code page 437 below the Alt forms", "\xc2\xa3", false, {K(0, 0x9C)}},
    {"UTF-8 letter not in code page 437", "\xc5\x93", false, {}},
    {"UTF-8 cut short waits", "\xc3", false, {}, 1},
};

// These rows run against more than one terminal type, so each must hold whichever form that type's
// entry lists. The number after the semicolon is the modifier: 2 Shift, 3 Alt, 5 Ctrl. F1 is 3Bh
// plain, 54h, 68h and 5Eh with these, and F10 lies 9 above each. Literals such as "\x1b" "d" are
// split because a hex escape would otherwise take the d as another digit.
const std::vector<KeyCase> kEscapeKeys = {
    // clang-format off
    {"Esc alone after the timeout", "\x1b", true, {K(0x01, 0x1B)}},
    {"Esc alone before the timeout waits", "\x1b", false, {}, 1},
    {"two Esc", "\x1b\x1b", true, {K(0x01, 0x1B), K(0x01, 0x1B)}},
    {"Up in keypad mode", "\x1bOA", false, {X(0x48)}},
    {"Up in cursor mode", "\x1b[A", false, {X(0x48)}},
    {"Down", "\x1b[B", false, {X(0x50)}},
    {"Left", "\x1b[D", false, {X(0x4B)}},
    {"Right", "\x1b[C", false, {X(0x4D)}},
    {"Home", "\x1b[H", false, {X(0x47)}},
    {"End", "\x1b[F", false, {X(0x4F)}},
    {"Home as 1~", "\x1b[1~", false, {X(0x47)}},
    {"End as 4~", "\x1b[4~", false, {X(0x4F)}},
    {"PgUp", "\x1b[5~", false, {X(0x49)}},
    {"PgDn", "\x1b[6~", false, {X(0x51)}},
    {"Ins", "\x1b[2~", false, {X(0x52)}},
    {"Del", "\x1b[3~", false, {X(0x53)}},
    {"F1", "\x1bOP", false, {X(0x3B)}},
    {"F4", "\x1bOS", false, {X(0x3E)}},
    {"F5", "\x1b[15~", false, {X(0x3F)}},
    {"F10", "\x1b[21~", false, {X(0x44)}},
    {"Shift-F1", "\x1b[1;2P", false, {X(0x54)}},
    {"Shift-F10", "\x1b[21;2~", false, {X(0x5D)}},
    {"Ctrl-F1", "\x1b[1;5P", false, {X(0x5E)}},
    {"Ctrl-F10", "\x1b[21;5~", false, {X(0x67)}},
    {"Alt-F1", "\x1b[1;3P", false, {X(0x68)}},
    {"Alt-F10", "\x1b[21;3~", false, {X(0x71)}},
    {"Ctrl-PgUp", "\x1b[5;5~", false, {X(0x84)}},
    {"Ctrl-PgDn", "\x1b[6;5~", false, {X(0x76)}},
    {"Ctrl-Home", "\x1b[1;5H", false, {X(0x77)}},
    {"Ctrl-End", "\x1b[1;5F", false, {X(0x75)}},
    {"Shift-Up is Up", "\x1b[1;2A", false, {X(0x48)}},
    {"SS3 with modifier", "\x1bO5P", false, {X(0x5E)}},
    {"Alt-D", "\x1b" "d", false, {X(0x20)}},
    {"Alt-Shift-D", "\x1b" "D", false, {X(0x20)}},
    {"Alt-1", "\x1b" "1", false, {X(0x78)}},
    {"Alt-9", "\x1b" "9", false, {X(0x80)}},
    {"Alt-0", "\x1b" "0", false, {X(0x81)}},
    {"Alt-]", "\x1b]", false, {X(0x1B)}},
    {"Alt-[ after the timeout", "\x1b[", true, {X(0x1A)}},
    {"CSI cut short waits", "\x1b[1;", false, {}, 4},
    {"unknown CSI is dropped", "\x1b[200~x", false, {K(0x2D, 'x')}},
    {"focus report is dropped", "\x1b[I", false, {}},
    {"Esc then a control byte", "\x1b\x01", false, {K(0x01, 0x1B), K(0x1E, 0x01)}},
    {"keys after a sequence", "\x1bOBq", false, {X(0x50), K(0x10, 'q')}},
    // clang-format on
};

// Decoded into room for one key at a time, as the host does when its room runs out: the same
// keys, and the same bytes left for a longer key.
void CheckRowsOneAtATime(const KeyDecoder& decoder, const std::vector<KeyCase>& rows) {
  for (const KeyCase& row : rows) {
    std::vector<pc::TypedKey> keys;
    // `at` counts the bytes used so far; `count` starts at 1 only to enter the loop.
    size_t at = 0, count = 1;
    while (count == 1) {
      pc::TypedKey key;
      // Each call goes on where the last stopped. For "ab\r" three calls give a key each and a
      // fourth gives none, which ends the loop. Bytes used by that last call are added too, so a
      // dropped sequence at the end leaves nothing over. A dropped sequence before a key must not
      // end a call with no key, or the x after "\x1b[200~" would be missed.
      at += DecodeKeys(decoder, std::string_view(row.bytes).substr(at), row.timedOut, &key, 1, count);
      if (count == 1) keys.push_back(key);
    }
    EXPECT_EQ(Show(keys), Show(row.keys)) << row.what;
    EXPECT_EQ(row.bytes.size() - at, row.left) << row.what;
  }
}

TEST(KeyDecoderTest, RoomForOneKeyAtATime) {
  for (const char* term : {"xterm-256color", "tmux-256color"}) {
    KeyDecoder d = DecoderFor(term);
    CheckRowsOneAtATime(d, kPlainKeys);
    CheckRowsOneAtATime(d, kEscapeKeys);
  }
}

// Key strings of a made-up terminal where they overlap: the longest full match wins, even
// over a longer string the bytes begin; a string of two bytes is taken when no longer one
// matches; of two strings of the same bytes the first counts.
TEST(KeyDecoderTest, OverlappingKeyStrings) {
  // The order of this list matters for the two equal strings: PgUp stands before PgDn and must
  // win.
  KeyDecoder d = MakeKeyDecoder({{"\x1bOA", pc::NamedKey::Up},
                                 {"\x1bO", pc::NamedKey::F1},
                                 {"\x1b[5~", pc::NamedKey::PgUp},
                                 {"\x1b[5~", pc::NamedKey::PgDn},
                                 {"\x1bxy", pc::NamedKey::F6},
                                 {"\x1bxyz", pc::NamedKey::F5},
                                 {"\x1bv12", pc::NamedKey::F7}},
                                true);
  // In "\x1bxyq" the q rules out the longer string, so F6 (40h) is taken and q is a key of its
  // own. "\x1bv1" may still become F7 and waits; "\x1bv2" cannot, so without any timeout it falls
  // back to Alt-V (2Fh) and the digit.
  const std::vector<KeyCase> rows = {
      {"longer than the pair", "\x1bOA", false, {X(0x48)}},
      {"the pair, then a key", "\x1bOZ", false, {X(0x3B), K(0x2C, 'Z')}},
      {"the pair at once", "\x1bO", false, {X(0x3B)}},
      {"the first of the same bytes", "\x1b[5~", false, {X(0x49)}},
      {"the longest", "\x1bxyz", false, {X(0x3F)}},
      {"the shorter, then a key", "\x1bxyq", false, {X(0x40), K(0x10, 'q')}},
      {"a full match does not wait for a longer one", "\x1bxy", false, {X(0x40)}},
      {"a prefix of two bytes waits", "\x1bx", false, {}, 2},
      {"a prefix of three bytes waits", "\x1bv1", false, {}, 3},
      {"a prefix after the timeout is Alt with its key", "\x1bv1", true, {X(0x2F), K(0x02, '1')}},
      {"no string then", "\x1bv2", false, {X(0x2F), K(0x03, '2')}},
      {"Esc alone waits", "\x1b", false, {}, 1},
  };
  CheckRows(d, rows);
  // The same rows once more, since a key taken from the front of overlapping strings must leave
  // the next call at the right byte.
  CheckRowsOneAtATime(d, rows);
}

TEST(KeyDecoderTest, PlainKeys) { CheckRows(DecoderFor("xterm-256color"), kPlainKeys); }
TEST(KeyDecoderTest, EscapeSequencesOfXterm) { CheckRows(DecoderFor("xterm-256color"), kEscapeKeys); }
// The same table as for xterm: a program sees the same PC keys under either type.
TEST(KeyDecoderTest, EscapeSequencesOfTmux) { CheckRows(DecoderFor("tmux-256color"), kEscapeKeys); }

// In an ordinary control sequence the second [ would already be a final byte. Here it belongs to
// the terminal's own strings, so "\x1b[[" must be kept whole, 3 bytes, until the letter comes.
TEST(KeyDecoderTest, TheLinuxConsolesOwnStrings) {
  CheckRows(DecoderFor("linux"), {
                                     {"F1", "\x1b[[A", false, {X(0x3B)}},
                                     {"F5", "\x1b[[E", false, {X(0x3F)}},
                                     {"F1 cut short waits", "\x1b[[", false, {}, 3},
                                     {"Home", "\x1b[1~", false, {X(0x47)}},
                                 });
}

TEST(KeyDecoderTest, CodePageBytesWithoutUtf8) {
  // No key strings and no UTF-8: each byte is a character by itself, so 82h, which could not begin
  // a UTF-8 character, goes out at once. AFh is the last byte before the Alt forms.
  KeyDecoder d = MakeKeyDecoder({}, false);
  CheckRows(
      d, {{"byte 82h", "\x82", false, {K(0, 0x82)}}, {"byte AFh, below the Alt forms", "\xaf", false, {K(0, 0xAF)}}});
}

// A stock xterm (eightBitInput, no metaSendsEscape) sends Alt with a key as the key's byte
// with its eighth bit set: that byte in an 8-bit locale, its character U+0080-U+00FF as
// C2 or C3 and a second byte in UTF-8. From Alt-0 (B0h) on they are the Alt keys.
TEST(KeyDecoderTest, AltKeysWithTheEighthBitSet) {
  // Taking 80h from the character gives the key: C2 B3 is U+00B3, 33h is '3', so Alt-3 (7Ah); C3
  // BF is U+00FF, 7Fh is DEL, so Alt-Backspace (0Eh). The letter e acute, U+00E9, gives 69h, 'i':
  // the Alt key wins although code page 437 has the letter.
  const std::vector<KeyCase> utf8 = {
      {"Alt-0", "\xc2\xb0", false, {X(0x81)}},
      {"Alt-1", "\xc2\xb1", false, {X(0x78)}},
      {"Alt-3", "\xc2\xb3", false, {X(0x7A)}},
      {"Alt-9", "\xc2\xb9", false, {X(0x80)}},
      {"Alt-=", "\xc2\xbd", false, {X(0x83)}},
      {"Alt-D", "\xc3\xa4", false, {X(0x20)}},
      {"Alt-Shift-D", "\xc3\x84", false, {X(0x20)}},
      {"Alt-I, the letter e acute", "\xc3\xa9", false, {X(0x17)}},
      {"Alt-]", "\xc3\x9d", false, {X(0x1B)}},
      {"Alt-Backspace", "\xc3\xbf", false, {X(0x0E)}},
      {"Alt-3 then a key", "\xc2\xb3q", false, {X(0x7A), K(0x10, 'q')}},
      {"Alt-3 cut short waits", "\xc2", false, {}, 1},
  };
  CheckRows(DecoderFor("xterm"), utf8);
  // Here one byte is the whole key, so B1h B2h are two keys and nothing waits for a second byte.
  const std::vector<KeyCase> eightBit = {
      {"Alt-0", "\xb0", false, {X(0x81)}},         {"Alt-3", "\xb3", false, {X(0x7A)}},
      {"Alt-9", "\xb9", false, {X(0x80)}},         {"Alt-D", "\xe4", false, {X(0x20)}},
      {"Alt-Backspace", "\xff", false, {X(0x0E)}}, {"two at once", "\xb1\xb2", false, {X(0x78), X(0x79)}},
  };
  // Loaded here and not through DecoderFor, which always turns UTF-8 on; this decoder needs the
  // same key strings with it off.
  Capabilities caps;
  std::string error;
  ASSERT_TRUE(LoadCapabilities("xterm", caps, error)) << error;
  CheckRows(MakeKeyDecoder(caps.keys, false), eightBit);
}

}  // namespace
}  // namespace terminal
