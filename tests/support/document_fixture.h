// Puts a test document into the program's block, from a fresh copy of the shipped block.
#pragma once
#include <cstdint>
#include <string>

#include "document/document_block.h"
#include "host/pc/emulated_pc.h"

namespace fixture {

// The shipped block with the text (DocLength = its length + 1), margin and block colours.
void SetDocument(const std::string& text, uint8_t margin = 0);
// The shipped block in the larger form (DocLength 0, DocText blank) with the margin, and the
// text as the host gives it.
void SetLargerDocument(const std::string& text, uint8_t margin = 0);
// Sets DocLength as stored, without touching the text.
void SetStoredDocLength(uint16_t length);
// The shipped block as the program file holds it.
const DocumentBlock& ShippedBlock();

// A body of `lines` lines "Line n", each ending with CR, after the header line (which may be
// empty for none).
std::string NumberedLines(int lines, const std::string& header = "#Title\r");

}  // namespace fixture
