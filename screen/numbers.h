// Number conversion and upper-casing.
#pragma once
#include <cstdint>

#include "machine/pstring.h"

// Reads a 32-bit signed number: leading blanks, an optional sign, "$" for hexadecimal, then
// digits to the end of the text. errorPos is 0 when valid, else the 1-based position of the
// first bad character (1 for an empty text); the value is then 0.
int32_t ParseNumber(Text text, int16_t& errorPos);

// The value in decimal, "-" in front when negative, blanks in front up to the width.
void FormatNumber(int32_t value, uint8_t width, String255& out);

// 'a' to 'z' become 'A' to 'Z'; every other code stays.
inline uint8_t UpperChar(uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c; }
