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

TextPos gLineIndex[kLineStartEntries + 1];

void RecordMenuPick(DocumentText& doc, TextPos position) {
  DocumentBlock& block = Block();
  if (block.MenuPickCount >= kMaxMenuPicks) return;
  doc.MenuPick[++block.MenuPickCount] = position;
}

// A position past any text of the document's form: FFF0h for the block's.
TextPos SentinelOf(const DocumentText& doc) { return doc.MaxLines > kMaxLines ? kLargerSentinel : kSentinel; }

}  // namespace

void BuildLineIndex(DocumentText& doc) {
  doc.LineStart = gLineIndex;
  const TextPos sentinel = SentinelOf(doc);
  const uint16_t entries = static_cast<uint16_t>(doc.MaxLines + 2);
  for (uint16_t k = 0; k <= entries; ++k) doc.LineStart[k] = sentinel;
  Block().MenuPickCount = 0;
  uint16_t n = 1;
  doc.LineStart[1] = doc.FirstTextPos;
  for (TextPos i = doc.FirstTextPos; i <= doc.TextEnd; ++i) {
    uint8_t c = DocChar(doc, i);
    if (c == kCR) {
      doc.LineStart[++n] = i + 1;
      if (n > doc.MaxLines) {  // the index is full: the text ends with this line
        doc.TextEnd = i;
        break;
      }
    } else if (c == kLinkMarker && n <= kMenuPickLines) {
      RecordMenuPick(doc, i);
    }
  }
  doc.LineStart[n + 1] = sentinel;
  if (doc.FirstTextPos <= doc.TextEnd && DocChar(doc, doc.TextEnd) != kCR) {
    // The last line has no CR: it ends where a CR would have stood.
    doc.LineStart[n + 1] = doc.TextEnd + 1;
    doc.LineStart[n + 2] = sentinel;
    ++n;
  }
  doc.LineCount = static_cast<uint16_t>(n - 1);
}
