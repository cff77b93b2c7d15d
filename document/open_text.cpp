// Where the document's text lies: in the block, or after the program for the larger form.
#include "document/document_text.h"
#include "document/line_index.h"

namespace {

#if !defined(TAVRIN_BLOCK_ONLY)
// Shown when the block says the text follows the program and the host has none to give.
constexpr char kMissingText[] =
    "#Tavrin reader\r"
    "\r"
    "  This reader's document is missing. It is kept at the end of the reader's\r"
    "  file, and the file was cut or changed after it was made (strip drops it).\r";

// Takes the larger text with the index that came with it, when the index fits the text.
bool TakeCarriedIndex(DocumentText& text, const LargerText& larger) {
  if (!larger.carriedCodes || !CarriedIndexFits(larger.carried, larger.carriedLines, larger.length, BodyStartOf(text)))
    return false;
  text.LineStart = larger.carried;
  text.LineCount = static_cast<uint16_t>(larger.carriedLines);
  text.CodedLines = StyleCodesBelowBlank() ? larger.carriedCodes : nullptr;
  return true;
}

void OpenLargerText(DocumentText& text, const LargerText& larger) {
  if (larger.text && (larger.index || larger.carried) && larger.length >= 1 && larger.length <= kLargerTextSize) {
    text.TextRef = larger.text;
    text.TextSize = text.TextEnd = larger.length;
    text.MaxLines = kLargerMaxLines;
    text.IndexTable = larger.index;
    if (larger.index || TakeCarriedIndex(text, larger)) return;
    text.MaxLines = kMaxLines;
  }
  text.TextRef = reinterpret_cast<const uint8_t*>(kMissingText);
  text.TextSize = text.TextEnd = sizeof kMissingText - 1;
  text.IndexTable = nullptr;
}
#endif

}  // namespace

#if !defined(TAVRIN_BLOCK_ONLY)
#if defined(__GNUC__) && !defined(__clang__)
[[gnu::optimize("tree-vectorize")]]  // the pass below, several entries a step
#endif
bool CarriedIndexFits(const uint32_t* entries, uint32_t lines, uint32_t length, uint32_t firstTextPos) {
  if (!entries || lines > kLargerMaxLines || length > kLargerTextSize || entries[0] != kLargerSentinel ||
      entries[lines + 2] != kLargerSentinel || entries[1] != firstTextPos || entries[lines + 1] != length + 1)
    return false;
  // One pass with no branch a line: with every valid entry at most the text's length (so
  // below 2^31), an entry past it, or not above the one before, sets the high bit of one of
  // the three terms.
  uint32_t high = 0;
  for (uint32_t k = 1; k <= lines; ++k) high |= entries[k] | (length - entries[k]) | (entries[k + 1] - entries[k] - 1);
  return (high & 0x80000000u) == 0;
}
#endif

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
