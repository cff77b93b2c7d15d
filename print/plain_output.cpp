// The document body as plain text on the standard output, for a reader whose output is
// not a terminal: what an export without style characters holds, except that lines end
// with LF alone (the last one too), as text on POSIX does, and that every link is removed
// with its digits.
// No control character of the document reaches the output: each becomes a blank.
#include "print/print_document.h"

#include "screen/text_file.h"
#include "viewer/document_block.h"

namespace {

constexpr uint8_t kPlainLineEnd = 10;
constexpr uint8_t kDeleteCode = 127;

TextFile gPlainOut;

bool IsControl(uint8_t c) { return c < 32 || c == kDeleteCode; }

// The position after the link whose marker is at p: its marker, the style codes right
// after it and its digits.
uint16_t SkipLink(const ViewerState& state, uint16_t p, uint16_t end) {
  ++p;
  while (p <= end && IsStyleCode(DocChar(state, p))) ++p;
  while (p <= end && IsDigit(DocChar(state, p))) ++p;
  return p;
}

void WritePlainChar(uint8_t c) {
  if (c == kCR) return WriteChar(gPlainOut, kPlainLineEnd);
  if (c == kTab) return WriteString(gPlainOut, "        ");  // 8 blanks, whatever the column
  if (IsStyleCode(c)) return;
  WriteChar(gPlainOut, IsControl(c) ? ' ' : c);
}

}  // namespace

void WriteBodyPlain(ViewerState& state) {
  BindStandardOutput(gPlainOut);
  OpenForWrite(gPlainOut);
  uint16_t end = state.TextEnd < kDocTextSize ? state.TextEnd : kDocTextSize;
  for (uint16_t p = state.FirstTextPos; p <= end;) {
    uint8_t c = DocChar(state, p);
    if (c == kLinkMarker) {
      p = SkipLink(state, p, end);
      continue;
    }
    WritePlainChar(c);
    ++p;
  }
  if (end >= state.FirstTextPos && DocChar(state, end) != kCR) WriteChar(gPlainOut, kPlainLineEnd);
  TakeIoError();  // a reader of the output that went away early is no failure of ours
  CloseFile(gPlainOut);
  TakeIoError();
}
