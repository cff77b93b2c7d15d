// The header line and the line index; see line_index.h for the index's invariant.
#include "document/line_index.h"

#if !defined(TAVRIN_BLOCK_ONLY) && defined(__SSE2__)
#include <emmintrin.h>
#endif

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

TextPos gLineIndex[kBlockLineEntries + 1];  // a block text's; a larger text's table is the host's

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

#if defined(TAVRIN_BLOCK_ONLY)
// The first position from i to last whose character lies below the blank; last + 1 when none
// does. Byte by byte: the block's text is small, and 16-bit code has no wide words.
inline TextPos NextControl(const uint8_t* text, TextPos i, TextPos last) {
  while (i <= last && text[i - 1] >= ' ') ++i;
  return i;
}
#elif defined(__SSE2__)
// The same, sixteen characters at a time: a character lies below the blank when the lesser of
// it and 1Fh is itself.
inline TextPos NextControl(const uint8_t* text, TextPos i, TextPos last) {
  const __m128i below = _mm_set1_epi8(0x1F);
  for (; i + 15 <= last; i += 16) {
    __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i - 1));
    unsigned found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(chars, below), chars)));
    if (found != 0) return i + static_cast<TextPos>(__builtin_ctz(found));
  }
  while (i <= last && text[i - 1] >= ' ') ++i;
  return i;
}
#else
// The same, eight characters at a time: a word holds a character below the blank when the
// test below sets a high bit. A borrow can set a false bit only above a true one, so the lowest
// set bit (on a little-endian machine) is the first such character.
inline TextPos NextControl(const uint8_t* text, TextPos i, TextPos last) {
  constexpr uint64_t kBlanks = 0x2020202020202020u, kHighBits = 0x8080808080808080u;
  for (; i + 7 <= last; i += 8) {
    uint64_t word;
    __builtin_memcpy(&word, text + i - 1, sizeof word);
    uint64_t below = (word - kBlanks) & ~word & kHighBits;
    if (below == 0) continue;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    return i + static_cast<TextPos>(__builtin_ctzll(below) >> 3);
#else
    break;
#endif
  }
  while (i <= last && text[i - 1] >= ' ') ++i;
  return i;
}
#endif

}  // namespace

void BuildLineIndex(DocumentText& doc) {
#if !defined(TAVRIN_BLOCK_ONLY)
  if (doc.MaxLines > kMaxLines && !doc.LineStart) doc.MaxLines = kMaxLines;  // no larger table: the block's limit
#endif
  const bool blockText = doc.MaxLines <= kMaxLines;
  if (blockText) doc.LineStart = gLineIndex;
  const TextPos sentinel = SentinelOf(doc);
  // The block's table is small and filled whole; a larger one only where it is read (below).
  if (blockText)
    for (TextPos* entry = gLineIndex; entry != gLineIndex + kBlockLineEntries + 1; ++entry) *entry = sentinel;
  doc.LineStart[0] = sentinel;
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
  // Line ends, link markers and style codes lie below the blank; the rest is passed over.
  for (TextPos i = NextControl(text, doc.FirstTextPos, last); i <= last; i = NextControl(text, i + 1, last)) {
    uint8_t c = text[i - 1];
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
