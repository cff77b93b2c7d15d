// Where the document's text lies: in the block, or after the program for the larger form.
#include "document/document_text.h"

namespace {

#if !defined(TAVRIN_BLOCK_ONLY)
// Shown when the block says the text follows the program and the host has none to give.
constexpr char kMissingText[] =
    "#Tavrin reader\r"
    "\r"
    "  This reader's document is missing. It is kept at the end of the reader's\r"
    "  file, and the file was cut or changed after it was made (strip drops it).\r";

void OpenLargerText(DocumentText& text, const LargerText& larger) {
  if (larger.text && larger.index && larger.length >= 1 && larger.length <= kLargerTextSize) {
    text.TextRef = larger.text;
    text.LineStart = larger.index;
    text.TextSize = larger.length;
    text.MaxLines = kLargerMaxLines;
  } else {
    text.TextRef = reinterpret_cast<const uint8_t*>(kMissingText);
    text.TextSize = sizeof kMissingText - 1;
  }
  text.TextEnd = text.TextSize;
}
#endif

}  // namespace

void OpenText(DocumentText& text, [[maybe_unused]] const LargerText& larger) {
  text.TextRef = Block().DocText;
  text.TextSize = kDocTextSize;
  text.MaxLines = kMaxLines;
  text.TextEnd = static_cast<TextPos>(DocLength() - 1);
  text.LineStart = nullptr;  // the block's index (BuildLineIndex)
  text.StyleCodes = Block().StyleCodes;
  text.Digits = Block().Digits;
#if !defined(TAVRIN_BLOCK_ONLY)
  const DocumentBlock& b = Block();
  if (LoadDocLength(b.DocLength) == kLargerFormDocLength) OpenLargerText(text, larger);
#endif
}
