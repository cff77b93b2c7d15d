// Random documents for the viewer, valid and invalid alike: prose with styles, tabs, links
// and menu entries; the limits of the block (20000 characters, 6998 lines, lines wider than
// the row, no final line end, wide margins); and blocks that break its rules (more lines
// than the index holds, random bytes, a stored length that does not fit the text).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/pc/emulated_pc.h"
#include "tests/fuzz/session/choices.h"

namespace fuzz {

struct DocumentPlan {
  std::string kind;  // what the maker set out to build, for the report
  std::string text;  // DocText from position 1
  bool lengthAsText = true;
  uint16_t storedLength = 0;  // DocLength as stored when lengthAsText is false
  std::string tail;           // bytes after the text (blanks when empty)
  uint8_t margin = 0;
  bool blockColors = false;  // the colour bytes below replace the shipped ones
  uint8_t statusColor = 0, normalColor = 0, highlightColor = 0;
  uint8_t printAllowed = 0, fileAllowed = 0;  // as stored in the block
  pc::Adapter adapter = pc::Adapter::Vga;
  std::vector<std::string> arguments;
  bool parameterRefused = false;  // start-up must end with the refused-parameter exit
  uint8_t printerStatus = 0x90;
  uint16_t failCode = 0;  // file writes fail with this code after failAfter bytes
  size_t failAfter = 0;

  std::string Describe() const;
};

DocumentPlan MakeDocument(Choices& choices);

// Puts the plan into the program's block and the test host (after script::Reset).
void InstallDocument(const DocumentPlan& plan);

// Words of the documents; the user model searches for them so that searches hit.
const std::vector<std::string>& Vocabulary();

}  // namespace fuzz
