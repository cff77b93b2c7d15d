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

#if !defined(TAVRIN_BLOCK_ONLY)
uint8_t gCodedLines[kLineStartEntries / 8 + 1];

// The lines' code bits are kept when every style code lies below 32, where the index looks.
uint8_t* CodedLinesTable() {
  const DocumentBlock& b = Block();
  for (int i = 4; i < 32; ++i)
    if (b.StyleCodes[i] != 0) return nullptr;
  for (uint8_t& bits : gCodedLines) bits = 0;
  return gCodedLines;
}
#endif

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
#if !defined(TAVRIN_BLOCK_ONLY)
  uint8_t* coded = CodedLinesTable();
  doc.CodedLines = coded;
#endif
  // Positions past the text's last character read as 0 and mean nothing here.
  const uint8_t* text = doc.TextRef;
  const TextPos last = LastReadablePos(doc);
  for (TextPos i = doc.FirstTextPos; i <= last; ++i) {
    uint8_t c = text[i - 1];
    if (c >= ' ') continue;  // line ends, link markers and style codes lie below the blank
    if (c == kCR) {
      doc.LineStart[++n] = i + 1;
      if (n > doc.MaxLines) {  // the index is full: the text ends with this line
        doc.TextEnd = i;
        break;
      }
      continue;
    }
    if (c == kLinkMarker && n <= kMenuPickLines) RecordMenuPick(doc, i);
#if !defined(TAVRIN_BLOCK_ONLY)
    if (coded && (c == kLinkMarker || IsStyleCode(c)))
      coded[n >> 3] = static_cast<uint8_t>(coded[n >> 3] | 1 << (n & 7));
#endif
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
