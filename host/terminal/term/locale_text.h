// Code page 437 text in the character set of the user's locale, for the plain output: what
// another program of this locale, or the terminal behind it, reads as the glyphs.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace terminal {

// The bytes written for each code page 437 byte from 80h to FFh (index byte - 80h).
using HighForms = std::array<std::string, 128>;

// The forms in `charset` (an iconv name). UTF-8: the UTF-8 of each glyph. Any other set: the
// glyph in that set where it has it in bytes none of which is 80h to 9Fh (an 8-bit terminal
// takes those as controls: CSI, OSC, ST), else the glyph's ASCII stand-in.
HighForms FormsIn(const std::string& charset);

// The character set of the environment's locale: "UTF-8" for a UTF-8 locale, else the one
// the C library gives for it, else the one the locale's name gives, else ASCII.
std::string LocaleCharset();

// The text with each byte from 80h replaced by its form; bytes below 80h stay as they are.
std::string WithForms(const HighForms& forms, const uint8_t* bytes, size_t count);

}  // namespace terminal
