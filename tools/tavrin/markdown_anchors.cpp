// The anchors of headings by the rule that GitHub's pages use: the heading's text in lower
// case, punctuation and symbols dropped, each blank a "-", and "-1", "-2" for the second and
// later headings of the same text.
#include "tools/tavrin/markdown_anchors.h"

#include "codepage/utf8.h"

namespace tavrin::markdown {
namespace {

// Letters and digits of any script stay; what stands in the punctuation and symbol ranges
// goes (an emoji, a dash, a quote mark).
bool IsPunctuationOrSymbol(char32_t c) {
  if (c < 0x80) return !((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == ' ');
  if (c <= 0xBF || c == 0xD7 || c == 0xF7) return true;  // Latin-1's signs, multiply, divide
  if (c >= 0x2000 && c <= 0x2BFF) return true;           // punctuation, arrows, shapes, dingbats
  if (c >= 0x3000 && c <= 0x303F) return true;           // CJK punctuation
  if (c >= 0xFE00 && c <= 0xFE0F) return true;           // variation selectors
  if (c >= 0x1F000 && c <= 0x1FAFF) return true;         // emoji and pictographs
  return c == 0x200D;                                    // zero-width joiner
}

// Lower case for ASCII, Latin-1 and the Latin, Greek and Cyrillic capitals of the common ranges.
char32_t Lower(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;
  if (c >= 0x100 && c <= 0x17F && c % 2 == 0 && c != 0x130 && c != 0x138) return c + 1;
  if (c >= 0x391 && c <= 0x3A9) return c + 32;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  return c;
}

}  // namespace

std::string Slug(std::string_view text) {
  std::string slug;
  char32_t c;
  for (size_t at = 0; at < text.size();) {
    size_t used = DecodeUtf8(text, at, c);
    if (used == 0) {
      ++at;
      continue;
    }
    at += used;
    c = Lower(c);
    if (IsPunctuationOrSymbol(c)) continue;
    if (c == ' ') c = '-';
    char bytes[4];
    slug.append(bytes, EncodeUtf8(c, bytes));
  }
  return slug;
}

std::string AnchorNames::Take(std::string_view text) {
  std::string base = Slug(text), name = base;
  // A heading written as "a-1" after two "a" headings makes the later "a" go on to "a-2".
  while (seen_.count(name) > 0) name = base + "-" + std::to_string(++seen_[base]);
  seen_[name] = 0;
  return name;
}

}  // namespace tavrin::markdown
