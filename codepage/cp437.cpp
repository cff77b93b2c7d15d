// The code page 437 table, one row per byte with its glyph's character and an ASCII
// stand-in, and its reverse, built and checked at compile time.
#include "codepage/cp437.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace {

// A row's index in the table is the byte itself and is stored nowhere else, so a row moved, added
// or dropped changes the byte of every row after it.
struct GlyphRow {
  // Sixteen bits are enough because every glyph of the table lies below U+10000; lookups widen it
  // to char32_t.
  char16_t unicode;
  char ascii;
};

// Bytes 0 to 31 and 127 are the PC's pictures, not controls; byte 0 has no glyph.
// Eight bytes a row, as the formatter would not keep them.
// clang-format off
constexpr GlyphRow kCp437[] = {
    {0x0000, ' '}, {0x263A, 'o'}, {0x263B, 'o'}, {0x2665, '*'}, {0x2666, '*'}, {0x2663, '*'}, {0x2660, '*'}, {0x2022, '*'},
    {0x25D8, '#'}, {0x25CB, 'o'}, {0x25D9, '#'}, {0x2642, 'o'}, {0x2640, 'o'}, {0x266A, 'd'}, {0x266B, 'd'}, {0x263C, '*'},
    {0x25BA, '>'}, {0x25C4, '<'}, {0x2195, '|'}, {0x203C, '!'}, {0x00B6, 'P'}, {0x00A7, 'S'}, {0x25AC, '-'}, {0x21A8, '|'},
    {0x2191, '^'}, {0x2193, 'v'}, {0x2192, '>'}, {0x2190, '<'}, {0x221F, 'L'}, {0x2194, '-'}, {0x25B2, '^'}, {0x25BC, 'v'},
    {0x0020, ' '}, {0x0021, '!'}, {0x0022, '"'}, {0x0023, '#'}, {0x0024, '$'}, {0x0025, '%'}, {0x0026, '&'}, {0x0027, '\''},
    {0x0028, '('}, {0x0029, ')'}, {0x002A, '*'}, {0x002B, '+'}, {0x002C, ','}, {0x002D, '-'}, {0x002E, '.'}, {0x002F, '/'},
    {0x0030, '0'}, {0x0031, '1'}, {0x0032, '2'}, {0x0033, '3'}, {0x0034, '4'}, {0x0035, '5'}, {0x0036, '6'}, {0x0037, '7'},
    {0x0038, '8'}, {0x0039, '9'}, {0x003A, ':'}, {0x003B, ';'}, {0x003C, '<'}, {0x003D, '='}, {0x003E, '>'}, {0x003F, '?'},
    {0x0040, '@'}, {0x0041, 'A'}, {0x0042, 'B'}, {0x0043, 'C'}, {0x0044, 'D'}, {0x0045, 'E'}, {0x0046, 'F'}, {0x0047, 'G'},
    {0x0048, 'H'}, {0x0049, 'I'}, {0x004A, 'J'}, {0x004B, 'K'}, {0x004C, 'L'}, {0x004D, 'M'}, {0x004E, 'N'}, {0x004F, 'O'},
    {0x0050, 'P'}, {0x0051, 'Q'}, {0x0052, 'R'}, {0x0053, 'S'}, {0x0054, 'T'}, {0x0055, 'U'}, {0x0056, 'V'}, {0x0057, 'W'},
    {0x0058, 'X'}, {0x0059, 'Y'}, {0x005A, 'Z'}, {0x005B, '['}, {0x005C, '\\'}, {0x005D, ']'}, {0x005E, '^'}, {0x005F, '_'},
    {0x0060, '`'}, {0x0061, 'a'}, {0x0062, 'b'}, {0x0063, 'c'}, {0x0064, 'd'}, {0x0065, 'e'}, {0x0066, 'f'}, {0x0067, 'g'},
    {0x0068, 'h'}, {0x0069, 'i'}, {0x006A, 'j'}, {0x006B, 'k'}, {0x006C, 'l'}, {0x006D, 'm'}, {0x006E, 'n'}, {0x006F, 'o'},
    {0x0070, 'p'}, {0x0071, 'q'}, {0x0072, 'r'}, {0x0073, 's'}, {0x0074, 't'}, {0x0075, 'u'}, {0x0076, 'v'}, {0x0077, 'w'},
    {0x0078, 'x'}, {0x0079, 'y'}, {0x007A, 'z'}, {0x007B, '{'}, {0x007C, '|'}, {0x007D, '}'}, {0x007E, '~'}, {0x2302, '^'},
    {0x00C7, 'C'}, {0x00FC, 'u'}, {0x00E9, 'e'}, {0x00E2, 'a'}, {0x00E4, 'a'}, {0x00E0, 'a'}, {0x00E5, 'a'}, {0x00E7, 'c'},
    {0x00EA, 'e'}, {0x00EB, 'e'}, {0x00E8, 'e'}, {0x00EF, 'i'}, {0x00EE, 'i'}, {0x00EC, 'i'}, {0x00C4, 'A'}, {0x00C5, 'A'},
    {0x00C9, 'E'}, {0x00E6, 'a'}, {0x00C6, 'A'}, {0x00F4, 'o'}, {0x00F6, 'o'}, {0x00F2, 'o'}, {0x00FB, 'u'}, {0x00F9, 'u'},
    {0x00FF, 'y'}, {0x00D6, 'O'}, {0x00DC, 'U'}, {0x00A2, 'c'}, {0x00A3, 'L'}, {0x00A5, 'Y'}, {0x20A7, 'P'}, {0x0192, 'f'},
    {0x00E1, 'a'}, {0x00ED, 'i'}, {0x00F3, 'o'}, {0x00FA, 'u'}, {0x00F1, 'n'}, {0x00D1, 'N'}, {0x00AA, 'a'}, {0x00BA, 'o'},
    {0x00BF, '?'}, {0x2310, '-'}, {0x00AC, '-'}, {0x00BD, '2'}, {0x00BC, '4'}, {0x00A1, '!'}, {0x00AB, '<'}, {0x00BB, '>'},
    {0x2591, '#'}, {0x2592, '#'}, {0x2593, '#'}, {0x2502, '|'}, {0x2524, '+'}, {0x2561, '+'}, {0x2562, '+'}, {0x2556, '+'},
    {0x2555, '+'}, {0x2563, '+'}, {0x2551, '|'}, {0x2557, '+'}, {0x255D, '+'}, {0x255C, '+'}, {0x255B, '+'}, {0x2510, '+'},
    {0x2514, '+'}, {0x2534, '+'}, {0x252C, '+'}, {0x251C, '+'}, {0x2500, '-'}, {0x253C, '+'}, {0x255E, '+'}, {0x255F, '+'},
    {0x255A, '+'}, {0x2554, '+'}, {0x2569, '+'}, {0x2566, '+'}, {0x2560, '+'}, {0x2550, '='}, {0x256C, '+'}, {0x2567, '+'},
    {0x2568, '+'}, {0x2564, '+'}, {0x2565, '+'}, {0x2559, '+'}, {0x2558, '+'}, {0x2552, '+'}, {0x2553, '+'}, {0x256B, '+'},
    {0x256A, '+'}, {0x2518, '+'}, {0x250C, '+'}, {0x2588, '#'}, {0x2584, '#'}, {0x258C, '#'}, {0x2590, '#'}, {0x2580, '#'},
    {0x03B1, 'a'}, {0x00DF, 'B'}, {0x0393, 'G'}, {0x03C0, 'p'}, {0x03A3, 'S'}, {0x03C3, 's'}, {0x00B5, 'u'}, {0x03C4, 't'},
    {0x03A6, 'F'}, {0x0398, 'O'}, {0x03A9, 'O'}, {0x03B4, 'd'}, {0x221E, '8'}, {0x03C6, 'f'}, {0x03B5, 'e'}, {0x2229, 'n'},
    {0x2261, '='}, {0x00B1, '+'}, {0x2265, '>'}, {0x2264, '<'}, {0x2320, '|'}, {0x2321, '|'}, {0x00F7, '/'}, {0x2248, '~'},
    {0x00B0, 'o'}, {0x2219, '.'}, {0x00B7, '.'}, {0x221A, 'v'}, {0x207F, 'n'}, {0x00B2, '2'}, {0x25A0, '#'}, {0x00A0, ' '},
};
// clang-format on
static_assert(sizeof(kCp437) / sizeof(kCp437[0]) == 256, "one row per byte");
// The size check would still pass if one row were lost and another doubled. These two rows, near
// either end of the ASCII range, catch a shift between them, and AsciiIsItself later checks the
// whole range through the search.
static_assert(kCp437[0x41].unicode == u'A' && kCp437[0x7E].unicode == u'~', "ASCII keeps its codes");

constexpr bool StandInsArePrintable() {
  for (const GlyphRow& row : kCp437)
    if (row.ascii < 0x20 || row.ascii > 0x7E) return false;
  return true;
}
static_assert(StandInsArePrintable(), "a stand-in is never a control character");

// A row of the reverse tables. The glyph is the key for sorting and searching, as wide as the code
// points looked up, so no code point is cut short in a comparison.
struct GlyphByte {
  char32_t glyph;
  uint8_t byte;
};

// Characters that are typed for a glyph the table already has.
constexpr GlyphByte kLookAlikes[] = {
    {0x03B2, 0xE1},  // Greek small beta: the sharp s glyph
    {0x03BC, 0xE6},  // Greek small mu: the micro glyph
    {0x2126, 0xEA},  // ohm sign: capital omega
    {0x2211, 0xE4},  // n-ary summation: capital sigma
    {0x2205, 0xED},  // empty set: small phi
    {0x2208, 0xEE},  // element of: small epsilon
};

// Takes the rows by value and sorts that copy, so the source tables can stay in the order that
// reads best. Find's binary search depends on the ascending order made here.
template <size_t N>
constexpr std::array<GlyphByte, N> SortedByGlyph(std::array<GlyphByte, N> rows) {
  std::sort(rows.begin(), rows.end(), [](GlyphByte a, GlyphByte b) { return a.glyph < b.glyph; });
  return rows;
}

// Every byte but 0, by glyph.
constexpr std::array<GlyphByte, 255> MakeGlyphs() {
  std::array<GlyphByte, 255> rows{};
  // Byte b goes to slot b - 1, since byte 0 has no glyph to look up: byte 1 fills slot 0 and byte
  // 255 slot 254. The counter is an int because a uint8_t would wrap before reaching 256.
  for (int b = 1; b < 256; ++b) rows[b - 1] = {kCp437[b].unicode, static_cast<uint8_t>(b)};
  return SortedByGlyph(rows);
}
constexpr std::array<GlyphByte, 255> kGlyphs = MakeGlyphs();
// Kept apart from kGlyphs so that Cp437OfGlyph can refuse a look-alike that UnicodeToCp437
// accepts.
constexpr std::array<GlyphByte, std::size(kLookAlikes)> kAlikes = SortedByGlyph(std::to_array(kLookAlikes));

// Compares neighbours only, which finds every duplicate just because the rows are already sorted.
template <size_t N>
constexpr bool GlyphsAreDistinct(const std::array<GlyphByte, N>& rows) {
  for (size_t i = 1; i < rows.size(); ++i)
    if (rows[i - 1].glyph == rows[i].glyph) return false;
  return true;
}
// If two bytes shared a glyph, Find could return only one of them, and the other would not survive
// the way to Unicode and back.
static_assert(GlyphsAreDistinct(kGlyphs), "each glyph names one byte");

template <size_t N>
constexpr int Find(const std::array<GlyphByte, N>& rows, char32_t c) {
  // The search stops at the first row not less than c, which may be a greater glyph or the end,
  // hence the equality test below. For U+03B2 in kGlyphs it lands on U+03B4 and gives -1; in
  // kAlikes it finds the row itself and gives 0xE1.
  auto it = std::lower_bound(rows.begin(), rows.end(), c, [](GlyphByte row, char32_t key) { return row.glyph < key; });
  return it == rows.end() || it->glyph != c ? -1 : it->byte;
}

// UnicodeToCp437 asks the glyph table first, so a look-alike with a glyph of its own would be a
// row that is never reached.
constexpr bool AlikesAreNoGlyphs() {
  for (GlyphByte alike : kLookAlikes)
    if (Find(kGlyphs, alike.glyph) >= 0) return false;
  return true;
}
static_assert(AlikesAreNoGlyphs(), "a look-alike never hides a glyph of its own");

// U+0080 to U+009F are not counted here; they go on to the search, which gives -1 because no row
// holds them.
bool IsControl(char32_t c) { return c < 0x20 || c == 0x7F; }

// Printable ASCII is its own glyph, byte for byte: the common case needs no search.
constexpr bool IsPrintableAscii(char32_t c) { return c >= 0x20 && c < 0x7F; }
// Shows that the shortcut for printable ASCII returns the same byte as the search would, so a
// changed ASCII row cannot make the two disagree unnoticed.
constexpr bool AsciiIsItself() {
  for (char32_t c = 0x20; c < 0x7F; ++c)
    if (Find(kGlyphs, c) != static_cast<int>(c)) return false;
  return true;
}
static_assert(AsciiIsItself(), "the printable ASCII characters are the bytes of their glyphs");

}  // namespace

// Needs no range check: a uint8_t cannot index past the 256 rows.
char32_t Cp437ToUnicode(uint8_t b) { return kCp437[b].unicode; }

// U+263A gives 1, but U+0001 gives -1, although byte 1 has a glyph: the argument is a character,
// not a byte.
int Cp437OfGlyph(char32_t c) {
  if (IsPrintableAscii(c)) return static_cast<int>(c);
  return IsControl(c) ? -1 : Find(kGlyphs, c);
}

int UnicodeToCp437(char32_t c) {
  if (IsPrintableAscii(c)) return static_cast<int>(c);
  int b = Cp437OfGlyph(c);
  // A control keeps its -1 without a second search. U+03BC has no glyph row, so b is -1 and the
  // look-alikes give 0xE6.
  return b >= 0 || IsControl(c) ? b : Find(kAlikes, c);
}

char AsciiStandIn(uint8_t b) { return kCp437[b].ascii; }
