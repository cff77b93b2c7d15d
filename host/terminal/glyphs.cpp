// The glyphs of code page 437 encoded once into the bytes the terminal receives, and the
// locale test that chooses between UTF-8 and the ASCII stand-ins.
#include "host/terminal/glyphs.h"

#include <cstdlib>
#include <strings.h>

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

bool NamesUtf8(const char* locale) {
  const char* dot = locale;
  for (const char* p = locale; *p; ++p)
    if (*p == '.') dot = p + 1;
  return strncasecmp(dot, "utf-8", 5) == 0 || strncasecmp(dot, "utf8", 4) == 0;
}

}  // namespace

const Glyph& GlyphOf(uint8_t code, bool utf8) {
  static const GlyphSet kGlyphs = MakeGlyphSet();
  return utf8 ? kGlyphs.utf8[code] : kGlyphs.ascii[code];
}

bool LocaleIsUtf8() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return NamesUtf8(value);
  }
  return false;
}

}  // namespace terminal
