// The walk over DocText. Every position it reads lies within 1 .. min(TextEnd, 20000) and
// within the caller's last position, so no reader of the text can run past it.
#include "document/text_walk.h"

namespace {

uint16_t PassDigits(const TextWalk& walk, uint16_t p) {
  while (p <= walk.last && IsDigit(DocChar(*walk.doc, p))) ++p;
  return p;
}

uint16_t PassStyleCodes(const TextWalk& walk, uint16_t p) {
  while (p <= walk.last && IsStyleCode(DocChar(*walk.doc, p))) ++p;
  return p;
}

void MeasureLink(const TextWalk& walk, TextItem& item) {
  uint16_t after = static_cast<uint16_t>(item.pos + 1);
  item.next = PassDigits(walk, after);
  item.stylesEnd = PassStyleCodes(walk, after);
  item.stretchEnd = PassDigits(walk, item.stylesEnd);
}

}  // namespace

TextWalk WalkText(const DocumentText& doc, uint16_t from, uint16_t last) {
  uint16_t end = LastReadablePos(doc.TextEnd);
  return TextWalk{&doc, from, last < end ? last : end};
}

TextWalk WalkText(const DocumentText& doc, uint16_t from) { return WalkText(doc, from, doc.TextEnd); }

TextItem PeekItem(const TextWalk& walk) {
  TextItem item;
  if (AtEnd(walk)) return item;
  item.pos = walk.pos;
  item.code = DocChar(*walk.doc, walk.pos);
  item.piece = PieceOf(item.code, IsStyleCode(item.code));
  item.next = item.stylesEnd = item.stretchEnd = static_cast<uint16_t>(walk.pos + 1);
  if (item.piece == TextPiece::Link) MeasureLink(walk, item);
  return item;
}

TextItem NextItem(TextWalk& walk) {
  TextItem item = PeekItem(walk);
  if (item.piece != TextPiece::End) walk.pos = item.next;
  return item;
}

uint8_t NextByte(TextWalk& walk) { return AtEnd(walk) ? 0 : DocChar(*walk.doc, walk.pos++); }

void SkipToLineEnd(TextWalk& walk) {
  while (!AtEnd(walk) && DocChar(*walk.doc, walk.pos) != kCR) ++walk.pos;
}
