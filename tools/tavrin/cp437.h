// Code page 437 and Unicode, both ways: the Unicode form of every byte's glyph as the reader's
// display shows it, and the byte of every character an author may type in UTF-8.
#pragma once
#include <cstdint>

namespace tavrin {

// The character that shows byte b's glyph. Byte 0, a blank cell with no glyph of its own,
// gives U+0000.
char32_t Cp437ToUnicode(uint8_t b);

// The byte whose glyph is c, or -1 when code page 437 has no such glyph. A few look-alikes
// that authors type for the same glyph (Greek beta for sharp s, micro sign and mu, ohm sign
// and omega) map too. Code points below U+0020 and U+007F are controls, not glyphs: -1.
int UnicodeToCp437(char32_t c);

}  // namespace tavrin
