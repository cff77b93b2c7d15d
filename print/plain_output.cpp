// The document body as plain text on the standard output, for a reader whose output is
// not a terminal: what an export without style characters holds, except that lines end
// with LF alone (the last one too), as text on POSIX does, and that every link is removed
// with its digits.
// No control character of the document reaches the output: each becomes a blank.
#include "document/document_block.h"
#include "document/text_walk.h"
#include "print/print_document.h"
#include "screen/text_file.h"

namespace {

constexpr uint8_t kPlainLineEnd = 10;
constexpr uint8_t kDeleteCode = 127;

TextFile gPlainOut;

bool IsControl(uint8_t c) { return c < 32 || c == kDeleteCode; }

void WritePlainPiece(const TextItem& item) {
  switch (item.piece) {
    case TextPiece::LineEnd: return WriteChar(gPlainOut, kPlainLineEnd);
    case TextPiece::Tab: return WriteBlanks(gPlainOut, kTabWidth);  // whatever the column
    case TextPiece::Style: return;
    default: WriteChar(gPlainOut, IsControl(item.code) ? ' ' : item.code);
  }
}

}  // namespace

uint16_t WriteBodyPlain(ViewerState& state) {
  BindStandardOutput(gPlainOut);
  OpenForWrite(gPlainOut);
  TextWalk walk = WalkText(state, state.FirstTextPos);
  for (TextItem item = NextItem(walk); item.piece != TextPiece::End; item = NextItem(walk)) {
    if (item.piece == TextPiece::Link) {
      walk.pos = item.stretchEnd;  // the marker, the style codes right after it and its digits
    } else {
      WritePlainPiece(item);
    }
  }
  if (walk.last >= state.FirstTextPos && DocChar(state, walk.last) != kCR) WriteChar(gPlainOut, kPlainLineEnd);
  CloseFile(gPlainOut);
  return TakeIoError(gPlainOut);  // the first failed write (those after it were skipped), or the close's
}
