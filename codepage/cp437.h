// Code page 437 and Unicode, both ways: the character that shows each byte's glyph, the byte
// of each glyph, and a plain ASCII stand-in for terminals without UTF-8. One table serves the
// terminal host (screen, keys, plain output) and the generator (authors' text, extraction).
#pragma once
#include <cstdint>

// The character that shows byte b's glyph. Byte 0, a blank cell with no glyph of its own,
// gives U+0000.
char32_t Cp437ToUnicode(uint8_t b);

// The byte whose glyph is c, or -1 when code page 437 has no such glyph. Code points below
// U+0020 and U+007F are controls, not glyphs: -1.
int Cp437OfGlyph(char32_t c);

// Cp437OfGlyph, and besides a few look-alikes that authors type for a glyph the table has
// (Greek beta for sharp s, micro sign and mu, ohm sign and omega, ...).
int UnicodeToCp437(char32_t c);

// A printable ASCII character that stands in for byte b's glyph; byte 0 gives a blank.
char AsciiStandIn(uint8_t b);
