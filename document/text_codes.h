// The codes of the document text, named once for the viewer and the generator: the line
// end, the tab and its width, the link marker and the six style codes. Which bytes the
// viewer takes as style codes and digits is the document block's StyleCodes and Digits sets;
// the generator writes them with these values.
#pragma once
#include <cstdint>

inline constexpr uint8_t kCR = 13;  // ends a line
inline constexpr uint8_t kTab = 9;  // eight blanks, whatever the column
inline constexpr uint8_t kTabWidth = 8;
inline constexpr uint8_t kLinkMarker = 15;  // followed by the digits of a line: a link

// Style codes: on and off for underline, bold and italic on the printer; on the screen each
// "on" code starts highlighted text and each "off" code ends it.
inline constexpr uint8_t kUnderlineOn = 3, kUnderlineOff = 4;
inline constexpr uint8_t kBoldOn = 6, kBoldOff = 5;
inline constexpr uint8_t kItalicOn = 16, kItalicOff = 17;
inline constexpr uint8_t kStyleCodeValues[] = {kUnderlineOn, kUnderlineOff, kBoldOn, kBoldOff, kItalicOn, kItalicOff};

inline constexpr bool IsStyleOn(uint8_t c) { return c == kUnderlineOn || c == kBoldOn || c == kItalicOn; }

// What a byte of the text is to a reader of it. Which bytes are style codes is the caller's
// to say: the viewer asks the block's StyleCodes set, the generator writes the six above.
enum class TextPiece : uint8_t { Char, Tab, Style, LineEnd, Link, End };

inline constexpr TextPiece PieceOf(uint8_t c, bool styleCode) {
  if (c == kCR) return TextPiece::LineEnd;
  if (c == kTab) return TextPiece::Tab;
  if (c == kLinkMarker) return TextPiece::Link;
  return styleCode ? TextPiece::Style : TextPiece::Char;
}
