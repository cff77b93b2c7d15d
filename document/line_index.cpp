// The header line and the line index; see line_index.h for the index's invariant.
#include "document/line_index.h"

void ReadHeader(DocumentText& doc) {
  doc.FirstTextPos = 1;
  uint8_t flag = DocChar(doc, 1);
  if (flag != '#' && flag != 'f' && flag != 'p') return;
  while (doc.FirstTextPos < doc.TextEnd && DocChar(doc, doc.FirstTextPos) != kCR) ++doc.FirstTextPos;
  ++doc.FirstTextPos;
  Block().FileAllowed = flag == 'f';
  Block().PrintAllowed = flag == 'p';
}

namespace {

void RecordMenuPick(DocumentText& doc, uint16_t position) {
  DocumentBlock& block = Block();
  if (block.MenuPickCount >= kMaxMenuPicks) return;
  doc.MenuPick[++block.MenuPickCount] = position;
}

}  // namespace

void BuildLineIndex(DocumentText& doc) {
  for (uint16_t& entry : doc.LineStart) entry = kSentinel;
  Block().MenuPickCount = 0;
  uint16_t n = 1;
  doc.LineStart[1] = doc.FirstTextPos;
  for (uint16_t i = doc.FirstTextPos; i <= doc.TextEnd; ++i) {
    uint8_t c = DocChar(doc, i);
    if (c == kCR) {
      doc.LineStart[++n] = static_cast<uint16_t>(i + 1);
      if (n > kMaxLines) {  // the index is full: the text ends with this line
        doc.TextEnd = i;
        break;
      }
    } else if (c == kLinkMarker && n <= kMenuPickLines) {
      RecordMenuPick(doc, i);
    }
  }
  doc.LineStart[n + 1] = kSentinel;
  if (doc.FirstTextPos <= doc.TextEnd && DocChar(doc, doc.TextEnd) != kCR) {
    // The last line has no CR: it ends where a CR would have stood.
    doc.LineStart[n + 1] = static_cast<uint16_t>(doc.TextEnd + 1);
    doc.LineStart[n + 2] = kSentinel;
    ++n;
  }
  doc.LineCount = static_cast<uint16_t>(n - 1);
}
