// One line of an author's text read into pieces: characters and notation, each whole, with
// its place. The notation reader makes them, folding rearranges them into lines that fit
// the row, and the body writer turns them into the reader's bytes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/tavrin/diagnostics.h"
#include "tools/tavrin/text_codes.h"

namespace tavrin {

// Small, since a long line is held as pieces whole: 12 bytes, its line that of the PieceLine
// that holds it, the text of a link or an anchor kept apart in the names of its line.
struct Piece {
  enum Kind : uint8_t { Char, Style, LineLink, AnchorLink, Anchor, RawByte };
  int column = 0;     // of its first character in the text as folded
  uint32_t text = 0;  // LineLink, AnchorLink, Anchor: where its digits or name start in the line's names
  Kind kind = Char;
  uint8_t byte = 0;        // Char, Style, RawByte
  bool noBreak = false;    // a Char that is a no-break space
  bool synthetic = false;  // a style code that a fold added to close or reopen a run
};
static_assert(sizeof(Piece) <= 12, "a long line is held as pieces");

static_assert(kCR < 0x20 && kTab < 0x20 && kLinkMarker < 0x20, "the codes lie below the blank, as the style codes do");

struct PieceLine {
  std::vector<Piece> pieces;
  int endColumn = 1;       // the column just after the line's last character
  bool continues = false;  // folded: the text goes on in the next line
  // Every piece a character of one column (none below the blank, no notation), so that a fold
  // may take a count of pieces for columns; false promises nothing.
  bool plain = false;
};

// The digits and names of one text line's links and anchors, each ended by a NUL: a piece's
// `text` is where its own starts. A folded part reads the names of the line it came from.
using LineNames = std::string;

inline std::string_view PieceText(const LineNames& names, const Piece& p) { return names.c_str() + p.text; }

// Adds `text` to the names and returns where it starts there.
inline uint32_t AddName(LineNames& names, std::string_view text) {
  uint32_t at = static_cast<uint32_t>(names.size());
  names.append(text);
  names.push_back('\0');
  return at;
}

// The columns a piece takes on a body row: a tab eight, a character one, notation none
// (a {xHH} as its byte would).
inline int PieceWidth(const Piece& p) {
  if (p.kind != Piece::Char && p.kind != Piece::RawByte) return 0;
  if (p.byte >= 0x20) return 1;  // every code lies below the blank
  return ByteColumns(p.byte, IsStyleByte(p.byte));
}

// A blank or tab written as a character: where a fold may break a line.
inline bool IsBlankPiece(const Piece& p) { return p.kind == Piece::Char && (p.byte == ' ' || p.byte == kTab); }

// A style code, however written, as the index of its run (0 underline, 1 bold, 2 italic)
// and whether it opens it; -1 for any other piece.
inline int StyleRun(const Piece& p, bool& opens) {
  if ((p.kind != Piece::Style && p.kind != Piece::RawByte) || !IsStyleByte(p.byte)) return -1;
  opens = p.byte == kUnderlineOn || p.byte == kBoldOn || p.byte == kItalicOn;
  return p.byte == kUnderlineOn || p.byte == kUnderlineOff ? 0 : p.byte == kBoldOn || p.byte == kBoldOff ? 1 : 2;
}

}  // namespace tavrin
