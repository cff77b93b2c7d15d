// The header line and the line index; see line_index.h for the index's invariant.
#include "document/line_index.h"

#if !defined(TAVRIN_BLOCK_ONLY) && defined(__SSE2__)
#include <emmintrin.h>
#endif

TextPos BodyStartOf(const DocumentText& doc) {
  uint8_t flag = DocChar(doc, 1);
  if (flag != '#' && flag != 'f' && flag != 'p') return 1;
  TextPos p = 1;
  while (p < doc.TextEnd && DocChar(doc, p) != kCR) ++p;
  return p + 1;
}

void ReadHeader(DocumentText& doc) {
  doc.FirstTextPos = BodyStartOf(doc);
  if (doc.FirstTextPos == 1) return;
  uint8_t flag = DocChar(doc, 1);
  Block().FileAllowed = flag == 'f';
  Block().PrintAllowed = flag == 'p';
}

bool StyleCodesBelowBlank() {
  const DocumentBlock& b = Block();
  for (int i = 4; i < 32; ++i)
    if (b.StyleCodes[i] != 0) return false;
  return true;
}

namespace {

TextPos gLineIndex[kBlockLineEntries + 1];  // a block text's; a larger text's table is the host's

#if !defined(TAVRIN_BLOCK_ONLY)
uint8_t gCodedLines[kLineStartEntries / 8 + 1];

// The lines' code bits are kept when every style code lies below 32, where the index looks.
uint8_t* CodedLinesTable() {
  if (!StyleCodesBelowBlank()) return nullptr;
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

// Calls on(p) for each position p from `from` to `last` whose character lies below the blank
// (line ends, link markers and style codes), in order, until on returns false.
#if defined(TAVRIN_BLOCK_ONLY)
// Byte by byte: the block's text is small, and 16-bit code has no wide words.
template <typename On>
inline void ForEachControl(const uint8_t* text, TextPos from, TextPos last, On on) {
  for (TextPos i = from; i <= last; ++i)
    if (text[i - 1] < ' ' && !on(i)) return;
}
#elif defined(__SSE2__)
// Sixty-four characters at a time: a character lies below the blank when the greater of it
// and 1Fh is 1Fh; each set bit of the stretch's mask is one such character.
inline uint64_t ControlMask(const uint8_t* at) {
  const __m128i below = _mm_set1_epi8(0x1F);
  __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(chars, below), below)));  // 16 bits
}
template <typename On>
inline void ForEachControl(const uint8_t* text, TextPos from, TextPos last, On on) {
  TextPos i = from;
  for (; i + 63 <= last; i += 64) {
    const uint8_t* at = text + i - 1;
    uint64_t found =
        ControlMask(at) | ControlMask(at + 16) << 16 | ControlMask(at + 32) << 32 | ControlMask(at + 48) << 48;
    for (; found != 0; found &= found - 1)
      if (!on(i + static_cast<TextPos>(__builtin_ctzll(found)))) return;
  }
  for (; i <= last; ++i)
    if (text[i - 1] < ' ' && !on(i)) return;
}
#else
// Eight characters at a time: a word holds a character below the blank when the test below
// sets a high bit. A borrow can set a false bit only above a true one, so each set bit is
// checked against its character.
template <typename On>
inline void ForEachControl(const uint8_t* text, TextPos from, TextPos last, On on) {
  constexpr uint64_t kBlanks = 0x2020202020202020u, kHighBits = 0x8080808080808080u;
  TextPos i = from;
  for (; i + 7 <= last; i += 8) {
    uint64_t word;
    __builtin_memcpy(&word, text + i - 1, sizeof word);
    if (((word - kBlanks) & ~word & kHighBits) == 0) continue;
    for (TextPos p = i; p < i + 8; ++p)
      if (text[p - 1] < ' ' && !on(p)) return;
  }
  for (; i <= last; ++i)
    if (text[i - 1] < ' ' && !on(i)) return;
}
#endif

#if !defined(TAVRIN_BLOCK_ONLY)
// The menu picks of a text whose index came with it: only lines 1 to 99 are read.
void RecordCarriedMenuPicks(DocumentText& doc) {
  Block().MenuPickCount = 0;
  const uint16_t lastLine = doc.LineCount < kMenuPickLines ? doc.LineCount : kMenuPickLines;
  const TextPos readable = LastReadablePos(doc), stop = doc.LineStart[lastLine + 1] - 1;
  const uint8_t* text = doc.TextRef;
  uint16_t n = 1;
  ForEachControl(text, doc.FirstTextPos, stop < readable ? stop : readable, [&](TextPos i) {
    uint8_t c = text[i - 1];
    if (c == kCR) return ++n <= kMenuPickLines;
    if (c == kLinkMarker) RecordMenuPick(doc, i);
    return true;
  });
}
#endif

}  // namespace

void BuildLineIndex(DocumentText& doc) {
#if !defined(TAVRIN_BLOCK_ONLY)
  if (doc.MaxLines > kMaxLines && !doc.IndexTable) {
    if (doc.LineStart) {  // the index came with the text
      RecordCarriedMenuPicks(doc);
      return;
    }
    doc.MaxLines = kMaxLines;  // no larger table: the block's limit
  }
#endif
  const bool blockText = doc.MaxLines <= kMaxLines;
  TextPos* const starts = blockText ? gLineIndex : doc.IndexTable;
  doc.LineStart = starts;
  const TextPos sentinel = SentinelOf(doc);
  // The block's table is small and filled whole; a larger one only where it is read (below).
  if (blockText)
    for (TextPos* entry = gLineIndex; entry != gLineIndex + kBlockLineEntries + 1; ++entry) *entry = sentinel;
  starts[0] = sentinel;
  Block().MenuPickCount = 0;
  uint16_t n = 1;
  starts[1] = doc.FirstTextPos;
#if !defined(TAVRIN_BLOCK_ONLY)
  uint8_t* coded = CodedLinesTable();
  doc.CodedLines = coded;
#endif
  // Positions past the text's last character read as 0 and mean nothing here.
  const uint8_t* text = doc.TextRef;
  const TextPos last = LastReadablePos(doc);
  const uint16_t maxLines = doc.MaxLines;
  // Line ends, link markers and style codes lie below the blank; the rest is passed over.
  ForEachControl(text, doc.FirstTextPos, last, [&](TextPos i) {
    uint8_t c = text[i - 1];
    if (c == kCR) {
      starts[++n] = i + 1;
      if (n > maxLines) {  // the index is full: the text ends with this line
        doc.TextEnd = i;
        return false;
      }
      return true;
    }
    if (c == kLinkMarker && n <= kMenuPickLines) RecordMenuPick(doc, i);
#if !defined(TAVRIN_BLOCK_ONLY)
    if (coded && (c == kLinkMarker || IsStyleCode(c)))
      coded[n >> 3] = static_cast<uint8_t>(coded[n >> 3] | 1 << (n & 7));
#endif
    return true;
  });
  starts[n + 1] = sentinel;
  if (doc.FirstTextPos <= doc.TextEnd && DocChar(doc, doc.TextEnd) != kCR) {
    // The last line has no CR: it ends where a CR would have stood.
    starts[n + 1] = doc.TextEnd + 1;
    starts[n + 2] = sentinel;
    ++n;
  }
  doc.LineCount = static_cast<uint16_t>(n - 1);
}
