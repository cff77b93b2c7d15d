// UTF-8 decoding and encoding of single characters, and code page 437 text as UTF-8.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The length of the sequence that starts with `lead`: 1 for ASCII, 2 to 4, or 0 for a byte
// that cannot start a well-formed sequence (a continuation byte, C0h, C1h, F5h and above).
size_t Utf8Length(uint8_t lead);

// Decodes the character that starts at text[at] and returns its length in bytes, or 0 when
// the bytes there are not well-formed UTF-8 (a stray continuation byte, a truncated or
// overlong sequence, a surrogate, a value above U+10FFFF).
size_t DecodeUtf8(std::string_view text, size_t at, char32_t& out);

// The UTF-8 form of c in out (1 to 4 bytes); returns its length.
constexpr size_t EncodeUtf8(char32_t c, char (&out)[4]) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | c >> 6);
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | c >> 12);
    out[1] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | c >> 18);
  out[1] = static_cast<char>(0x80 | (c >> 12 & 0x3F));
  out[2] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

// Appends the UTF-8 form of c.
void AppendUtf8(std::string& out, char32_t c);

// "U+263A", for messages.
std::string CodePointName(char32_t c);

// True when the locale of the environment (LC_ALL, LC_CTYPE, LANG, the first one set) names
// the UTF-8 character set: its codeset after the last '.', or the whole name ("UTF-8").
bool LocaleIsUtf8();
