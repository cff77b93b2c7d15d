// Code page 437 glyphs for the terminal: every screen byte is drawn as the glyph the PC shows
// for it, never as a control character. On a UTF-8 terminal a glyph is its Unicode character,
// elsewhere a printable ASCII stand-in; byte 0 is a blank.
#pragma once
#include <cstdint>

namespace terminal {

// The bytes that draw the glyph of a screen byte: 1 to 3 UTF-8 bytes, or 1 ASCII byte.
struct Glyph {
  char bytes[4];
  uint8_t length;
};

const Glyph& GlyphOf(uint8_t code, bool utf8);
// The 256 glyphs at once, indexed by the screen byte: for one who draws many.
const Glyph* GlyphTable(bool utf8);

}  // namespace terminal
