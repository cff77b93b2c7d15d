// Copies of a built reader with another document block, so that tests can show documents of
// their own. The block is found as the generator finds it (tools/tavrin/reader_image.h): by
// its locator mark, which must occur exactly once, with the block's layout around it.
#pragma once
#include <string>

#include "document/document_block.h"

namespace e2e {

// The block of the reader file; false with the reason when the mark is missing or repeated.
bool ReadBlock(const std::string& reader, DocumentBlock& block, std::string& error);
// Writes `copy`: the reader with the block replaced, executable.
bool WriteReaderCopy(const std::string& reader, const std::string& copy, const DocumentBlock& block,
                     std::string& error);

// A block from the reader's own with the text (DocLength = its length + 1), the margin and
// the three block colours.
struct Document {
  std::string text;
  uint8_t margin = 0;
  uint8_t normal = 0x1B, highlight = 0x1E, status = 0x8A;
};
bool WriteReaderWith(const std::string& reader, const std::string& copy, const Document& document, std::string& error);

}  // namespace e2e
