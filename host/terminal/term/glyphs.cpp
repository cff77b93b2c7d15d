// The glyphs of code page 437 encoded once into the bytes the terminal receives.
#include "host/terminal/term/glyphs.h"

#include "codepage/cp437.h"
#include "codepage/utf8.h"

namespace terminal {
namespace {

struct GlyphSet {
  Glyph utf8[256];
  Glyph ascii[256];
};

GlyphSet MakeGlyphSet() {
  GlyphSet set{};
  for (int i = 0; i < 256; ++i) {
    uint8_t b = static_cast<uint8_t>(i);
    char32_t c = b == 0 ? U' ' : Cp437ToUnicode(b);  // byte 0 shows as a blank
    set.utf8[i].length = static_cast<uint8_t>(EncodeUtf8(c, set.utf8[i].bytes));
    set.ascii[i] = Glyph{{AsciiStandIn(b), 0, 0, 0}, 1};
  }
  return set;
}

}  // namespace

const Glyph* GlyphTable(bool utf8) {
  static const GlyphSet kGlyphs = MakeGlyphSet();
  return utf8 ? kGlyphs.utf8 : kGlyphs.ascii;
}

const Glyph& GlyphOf(uint8_t code, bool utf8) { return GlyphTable(utf8)[code]; }

}  // namespace terminal
