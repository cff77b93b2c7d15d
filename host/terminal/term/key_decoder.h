// Terminal key bytes to PC keyboard codes (scan code, character) as the keyboard BIOS gives
// them. The terminal's key strings come from terminfo; xterm's modifier forms (CSI 1;m X and
// CSI n;m ~) and the plain CSI and SS3 forms are decoded by their grammar. Pure: the caller
// reads the bytes and says when an Esc has waited long enough to stand alone.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/pc/pc_keyboard.h"

namespace terminal {

// A key string of the terminal (from terminfo) and the key it names.
struct KeyString {
  std::string bytes;
  pc::NamedKey key;
};

// A run of the decoder's strings, strings[begin] to strings[end - 1].
struct KeyRun {
  uint16_t begin = 0, end = 0;
};

// The strings that share their second byte (all of them begin with Esc): those of two bytes
// and, by their third byte, the longer ones. Each run is longest first.
struct KeyGroup {
  KeyRun all, pairs;
  KeyRun byThird[256];
};

struct KeyDecoder {
  std::vector<KeyString> strings;  // by second byte, then third byte (none first), then longest first
  std::vector<KeyGroup> groups;
  uint16_t groupOf[256] = {};  // 1 + the group of each second byte, 0: no string has it
  bool utf8 = true;            // bytes from 80h on are UTF-8 (else code page bytes)
};

inline constexpr int kEscTimeoutMs = 50;  // an Esc with no further byte by then stands alone

KeyDecoder MakeKeyDecoder(std::vector<KeyString> strings, bool utf8);

// Decodes the complete keys at the front of `input` into out[0] to out[room - 1] and returns
// the bytes they took; `count` is the number of keys. Bytes that may still become a longer
// key are not taken, unless `escTimedOut`, when they are taken as they stand (a lone Esc is
// the Esc key). Sequences that are no key (unknown CSI or SS3 forms, a character without a
// code page glyph) are taken and dropped. Stops early only when `out` is full: a key takes at
// least one byte, so room for input.size() keys takes all that can be taken.
size_t DecodeKeys(const KeyDecoder& decoder, std::string_view input, bool escTimedOut, pc::TypedKey* out, size_t room,
                  size_t& count);
// The same for all of `input`, the keys appended to `out` and their bytes removed.
void DecodeKeys(const KeyDecoder& decoder, std::string& input, bool escTimedOut, std::vector<pc::TypedKey>& out);

}  // namespace terminal
