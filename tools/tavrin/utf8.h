// UTF-8 decoding and encoding of single characters.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace tavrin {

// Decodes the character that starts at text[at] and returns its length in bytes, or 0 when
// the bytes there are not well-formed UTF-8 (a stray continuation byte, a truncated or
// overlong sequence, a surrogate, a value above U+10FFFF).
size_t DecodeUtf8(std::string_view text, size_t at, char32_t& out);

// Appends the UTF-8 form of c.
void AppendUtf8(std::string& out, char32_t c);

// "U+263A", for messages.
std::string CodePointName(char32_t c);

}  // namespace tavrin
