// Typographic characters that code page 437 lacks, each with the nearest form that it has:
// dashes, curly quotes, ellipses, signs, special spaces, invisible characters and Latin
// letters with marks. A small fixed table, consulted only for characters without a glyph.
#pragma once
#include <optional>
#include <string>

namespace tavrin {

enum class SubstitutionKind {
  Dash,
  Quote,
  Ellipsis,
  Copyright,
  Registered,
  TradeMark,
  Times,
  Bullet,
  Angle,
  Bar,
  Space,
  ZeroWidth,
  SoftHyphen,
  Letter
};
inline constexpr int kSubstitutionKinds = 14;

struct Substitution {
  SubstitutionKind kind;
  std::string form;      // code page 437 bytes written in its place; empty: dropped
  bool noBreak = false;  // a space that keeps its words together, so a fold never breaks there
};

// The nearest form of c, or nullopt when there is none. Asked about characters that code page
// 437 does not have, and about the no-break space, which it has only as a glyph of its own.
std::optional<Substitution> FindSubstitution(char32_t c);

// What --replace-missing writes for a character that has no glyph in code page 437 and no
// nearest form above: a form that looks like it (a check mark as the square root sign, a star
// as *, a Greek capital as its Latin twin, a double arrow as =>), "?" for the rest, and
// nothing for the marks that only choose how an emoji is drawn. Code page 437 bytes.
std::string FindReplacement(char32_t c);

// What a kind is called in messages ("ellipses") and what becomes of it
// ("written as ...").
const char* SubstitutionWhat(SubstitutionKind kind);
const char* SubstitutionChange(SubstitutionKind kind);

}  // namespace tavrin
