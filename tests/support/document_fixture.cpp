/*
 * Puts a test's document into the shared block that the host code reads, starting from a saved
 * copy of the shipped block so that nothing carries over from an earlier test's block.
 */
#include "tests/support/document_fixture.h"

#include <cstring>

#include "host/script/script_host.h"

namespace fixture {

const DocumentBlock& ShippedBlock() {
  static const DocumentBlock shipped = Block();  // copied before any test changes it
  return shipped;
}

void SetDocument(const std::string& text, uint8_t margin) {
  // This call saves the shipped block before the first overwrite; without it the saved copy could
  // already hold a test's document.
  ShippedBlock();
  DocumentBlock& b = Block();
  b = ShippedBlock();
  std::memset(b.DocText, ' ', sizeof b.DocText);
  // Text longer than DocText is cut to fit, but the stored length below still comes from the full
  // text.
  std::memcpy(b.DocText, text.data(), text.size() < sizeof b.DocText ? text.size() : sizeof b.DocText);
  SetStoredDocLength(static_cast<uint16_t>(text.size() + 1));
  b.LeftMargin = margin;
}

void SetLargerDocument(const std::string& text, uint8_t margin) {
  SetDocument("", margin);
  SetStoredDocLength(0);
  script::SetLargerText(text);
}

void SetStoredDocLength(uint16_t length) { StoreDocLength(Block().DocLength, length); }

std::string NumberedLines(int lines, const std::string& header) {
  std::string text = header;
  for (int i = 1; i <= lines; ++i) text += "Line " + std::to_string(i) + "\r";
  return text;
}

}  // namespace fixture
