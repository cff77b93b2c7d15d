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

void OpenLargerText(DocumentText& text) {
  const uint8_t* larger = nullptr;
  uint32_t length = 0;
  if (HostLargerText(larger, length) && larger && length >= 1 && length <= kLargerTextSize) {
    text.TextRef = larger;
    text.TextSize = length;
    text.MaxLines = kLargerMaxLines;
  } else {
    text.TextRef = reinterpret_cast<const uint8_t*>(kMissingText);
    text.TextSize = sizeof kMissingText - 1;
  }
  text.TextEnd = text.TextSize;
}
#endif

}  // namespace

void OpenText(DocumentText& text) {
  text.TextRef = Block().DocText;
  text.TextSize = kDocTextSize;
  text.MaxLines = kMaxLines;
  text.TextEnd = static_cast<TextPos>(DocLength() - 1);
  text.StyleCodes = Block().StyleCodes;
  text.Digits = Block().Digits;
#if !defined(TAVRIN_BLOCK_ONLY)
  const DocumentBlock& b = Block();
  if (LoadDocLength(b.DocLength) == kLargerFormDocLength) OpenLargerText(text);
#endif
}
