// The walk over DocText. Every position it reads lies within 1 .. min(TextEnd, TextSize) and
// within the caller's last position, so no reader of the text can run past it.
#include "document/text_walk.h"

namespace {

TextPos PassDigits(const TextWalk& walk, TextPos p) {
  while (p <= walk.last && IsDigitOf(*walk.doc, DocChar(*walk.doc, p))) ++p;
  return p;
}

TextPos PassStyleCodes(const TextWalk& walk, TextPos p) {
  while (p <= walk.last && IsStyleCodeOf(*walk.doc, DocChar(*walk.doc, p))) ++p;
  return p;
}

void MeasureLink(const TextWalk& walk, TextItem& item) {
  TextPos after = item.pos + 1;
  item.next = PassDigits(walk, after);
  item.stylesEnd = PassStyleCodes(walk, after);
  item.stretchEnd = PassDigits(walk, item.stylesEnd);
}

// The item at the walk's position, for both the look ahead and the step.
inline TextItem ItemAt(const TextWalk& walk) {
  TextItem item;
  if (AtEnd(walk)) return item;
  item.pos = walk.pos;
  item.code = DocChar(*walk.doc, walk.pos);
  item.piece = PieceOf(item.code, IsStyleCodeOf(*walk.doc, item.code));
  item.next = item.stylesEnd = item.stretchEnd = walk.pos + 1;
  if (item.piece == TextPiece::Link) MeasureLink(walk, item);
  return item;
}

}  // namespace

TextWalk WalkText(const DocumentText& doc, TextPos from, TextPos last) {
  TextPos end = LastReadablePos(doc);
  return TextWalk{&doc, from, last < end ? last : end};
}

TextWalk WalkText(const DocumentText& doc, TextPos from) { return WalkText(doc, from, doc.TextEnd); }

TextItem PeekItem(const TextWalk& walk) { return ItemAt(walk); }

TextItem NextItem(TextWalk& walk) {
  TextItem item = ItemAt(walk);
  if (item.piece != TextPiece::End) walk.pos = item.next;
  return item;
}

uint8_t NextByte(TextWalk& walk) { return AtEnd(walk) ? 0 : DocChar(*walk.doc, walk.pos++); }

void SkipToLineEnd(TextWalk& walk) {
  while (!AtEnd(walk) && DocChar(*walk.doc, walk.pos) != kCR) ++walk.pos;
}
