// The table of nearest forms: ranges of code points with their kind and form, and the Latin
// letters of U+00C0 to U+017F by their base letter.
#include "tools/tavrin/substitutions.h"

#include <array>
#include <iterator>
#include <string_view>

namespace tavrin {
namespace {

using Kind = SubstitutionKind;

struct Row {
  char32_t first, last;
  Kind kind;
  const char* form;
  bool noBreak;
};

// Sorted by code point; the ranges do not overlap.
constexpr Row kRows[] = {
    {0x00A0, 0x00A0, Kind::Space, " ", true},  // no-break space
    {0x00A9, 0x00A9, Kind::Copyright, "(c)", false},
    {0x00AD, 0x00AD, Kind::SoftHyphen, "", false},
    {0x00AE, 0x00AE, Kind::Registered, "(R)", false},
    {0x00B4, 0x00B4, Kind::Quote, "'", false},  // acute accent, typed as a quote
    {0x00D7, 0x00D7, Kind::Times, "x", false},
    {0x0300, 0x036F, Kind::Letter, "", false},     // combining marks: the letter before stays
    {0x2000, 0x2006, Kind::Space, " ", false},     // en quad to six-per-em space
    {0x2007, 0x2007, Kind::Space, " ", true},      // figure space
    {0x2008, 0x200A, Kind::Space, " ", false},     // punctuation, thin and hair space
    {0x200B, 0x200D, Kind::ZeroWidth, "", false},  // zero-width space, non-joiner, joiner
    {0x2010, 0x2013, Kind::Dash, "-", false},      // hyphen, non-breaking hyphen, figure and en dash
    {0x2014, 0x2014, Kind::Dash, "--", false},     // em dash
    {0x2015, 0x2015, Kind::Dash, "-", false},      // horizontal bar
    {0x2018, 0x201B, Kind::Quote, "'", false},
    {0x201C, 0x201F, Kind::Quote, "\"", false},
    {0x2023, 0x2023, Kind::Bullet, "\x07", false},  // triangular bullet
    {0x2026, 0x2026, Kind::Ellipsis, "...", false},
    {0x202F, 0x202F, Kind::Space, " ", true},    // narrow no-break space
    {0x2032, 0x2032, Kind::Quote, "'", false},   // prime
    {0x2033, 0x2033, Kind::Quote, "\"", false},  // double prime
    {0x2039, 0x2039, Kind::Angle, "<", false},
    {0x203A, 0x203A, Kind::Angle, ">", false},
    {0x2043, 0x2043, Kind::Bullet, "\x07", false},  // hyphen bullet
    {0x205F, 0x205F, Kind::Space, " ", false},      // medium mathematical space
    {0x2060, 0x2060, Kind::ZeroWidth, "", false},   // word joiner
    {0x2122, 0x2122, Kind::TradeMark, "TM", false},
    {0x2212, 0x2212, Kind::Dash, "-", false},       // minus sign
    {0x23AA, 0x23AA, Kind::Bar, "|", false},        // curly bracket extension, a rendered page's bar
    {0x25CF, 0x25CF, Kind::Bullet, "\x07", false},  // black circle
    {0x25E6, 0x25E6, Kind::Bullet, "\x07", false},  // white bullet
    {0x27E8, 0x27E8, Kind::Angle, "<", false},      // mathematical angle brackets
    {0x27E9, 0x27E9, Kind::Angle, ">", false},
    {0x3000, 0x3000, Kind::Space, " ", false},     // ideographic space
    {0xFEFF, 0xFEFF, Kind::ZeroWidth, "", false},  // zero-width no-break space inside a text
};

// The base letter of U+00C0 to U+017F, sixteen to a row; "." where a character is no letter
// with a mark (ligatures, eth, thorn, kra, eng, long s, the signs of multiplication).
constexpr std::string_view kLetterBase =
    "AAAAAA.CEEEEIIII"   // U+00C0
    ".NOOOOO.OUUUUY.."   // U+00D0
    "aaaaaa.ceeeeiiii"   // U+00E0
    ".nooooo.ouuuuy.y"   // U+00F0
    "AaAaAaCcCcCcCcDd"   // U+0100
    "DdEeEeEeEeEeGgGg"   // U+0110
    "GgGgHhHhIiIiIiIi"   // U+0120
    "Ii..JjKk.LlLlLlL"   // U+0130
    "lLlNnNnNn...OoOo"   // U+0140
    "Oo..RrRrRrSsSsSs"   // U+0150
    "SsTtTtTtUuUuUuUu"   // U+0160
    "UuUuWwYyYZzZzZz.";  // U+0170
constexpr char32_t kLetterFirst = 0x00C0;
static_assert(kLetterBase.size() == 0x0180 - kLetterFirst, "one base letter per code point");

// S and T with comma below (Romanian), which lie outside the rows above.
constexpr std::array<char, 4> kCommaBelow = {'S', 's', 'T', 't'};  // U+0218 to U+021B

struct KindText {
  const char* what;
  const char* change;
};
constexpr KindText kKindTexts[] = {
    {"dashes, hyphens and minus signs", "written as - (an em dash as --)"},
    {"curly quotes, primes and acute accents", "written as ' and \""},
    {"ellipses", "written as ..."},
    {"copyright signs", "written as (c)"},
    {"registered signs", "written as (R)"},
    {"trade mark signs", "written as TM"},
    {"multiplication signs", "written as x"},
    {"bullets", "written as the bullet of code page 437"},
    {"angle quotes and brackets", "written as < and >"},
    {"bracket extensions", "written as |"},
    {"non-breaking and other special spaces", "written as blanks"},
    {"zero-width characters", "dropped"},
    {"soft hyphens", "dropped"},
    {"letters with marks that code page 437 lacks", "written without the mark"},
};
static_assert(std::size(kKindTexts) == kSubstitutionKinds, "a text for every kind");

std::optional<Substitution> FindLetter(char32_t c) {
  char base = 0;
  if (c >= kLetterFirst && c < kLetterFirst + kLetterBase.size())
    base = kLetterBase[c - kLetterFirst];
  else if (c >= 0x0218 && c <= 0x021B)
    base = kCommaBelow[c - 0x0218];
  if (base == 0 || base == '.') return std::nullopt;
  return Substitution{Kind::Letter, std::string(1, base)};
}

// The forms of --replace-missing, sorted by code point; the ranges do not overlap.
struct Replacement {
  char32_t first, last;
  const char* form;
};
constexpr Replacement kReplacements[] = {
    {0x0391, 0x0391, "A"},    {0x0392, 0x0392, "B"},    {0x0395, 0x0395, "E"},   {0x0396, 0x0396, "Z"},
    {0x0397, 0x0397, "H"},    {0x0399, 0x0399, "I"},    {0x039A, 0x039A, "K"},   {0x039C, 0x039C, "M"},
    {0x039D, 0x039D, "N"},    {0x039F, 0x039F, "O"},    {0x03A1, 0x03A1, "P"},   {0x03A4, 0x03A4, "T"},
    {0x03A5, 0x03A5, "Y"},    {0x03A7, 0x03A7, "X"},    {0x03BF, 0x03BF, "o"},   {0x03C1, 0x03C1, "p"},
    {0x03D5, 0x03D5, "\xED"},  // phi symbol, as the phi of code page 437
    {0x03F5, 0x03F5, "\xEE"},  // lunate epsilon
    {0x21D0, 0x21D0, "<="},   {0x21D2, 0x21D2, "=>"},   {0x21D4, 0x21D4, "<=>"}, {0x2260, 0x2260, "!="},
    {0x2605, 0x2606, "*"},    {0x2713, 0x2714, "\xFB"}, {0x2717, 0x2718, "x"},   {0x2794, 0x2794, "->"},
    {0x279C, 0x279C, "->"},   {0x27F5, 0x27F5, "<-"},   {0x27F6, 0x27F6, "->"},  {0x27F8, 0x27F8, "<="},
    {0x27F9, 0x27F9, "=>"},   {0xFE00, 0xFE0F, ""},  // variation selectors
    {0x1F3FB, 0x1F3FF, ""},                          // skin tones of an emoji
};

}  // namespace

std::string FindReplacement(char32_t c) {
  for (const Replacement& r : kReplacements)
    if (c >= r.first && c <= r.last) return r.form;
  return "?";
}

std::optional<Substitution> FindSubstitution(char32_t c) {
  for (const Row& row : kRows)
    if (c >= row.first && c <= row.last) return Substitution{row.kind, row.form, row.noBreak};
  return FindLetter(c);
}

const char* SubstitutionWhat(SubstitutionKind kind) { return kKindTexts[static_cast<int>(kind)].what; }

const char* SubstitutionChange(SubstitutionKind kind) { return kKindTexts[static_cast<int>(kind)].change; }

}  // namespace tavrin
