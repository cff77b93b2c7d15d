// Runs the reader on a test document with scripted keys and records each two-second message
// as it is shown, for the search, link and help tests.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "host/script/script_host.h"
#include "tests/support/document_fixture.h"

namespace reader {

inline std::vector<std::string>& Messages() {
  static std::vector<std::string> messages;
  return messages;
}

// The cells of row 25 in the message attribute F0h, from column 1 on.
inline std::string MessageOnScreen() {
  std::string s;
  for (int col = 1; col <= 80 && script::AttrAt(col, 25) == 0xF0; ++col)
    s += static_cast<char>(script::CharAt(col, 25));
  return s;
}

// Power on with the document; every pause records the message then on row 25.
inline void Open(const std::string& text, uint8_t margin = 0, pc::Adapter adapter = pc::Adapter::Vga) {
  script::Reset(adapter);
  fixture::SetDocument(text, margin);
  Messages().clear();
  script::SetOnPause([] { Messages().push_back(MessageOnScreen()); });
}

// The same for a document in the larger form, which the host gives.
inline void OpenLarger(const std::string& text, uint8_t margin = 0) {
  script::Reset(pc::Adapter::Vga);
  fixture::SetLargerDocument(text, margin);
  Messages().clear();
  script::SetOnPause([] { Messages().push_back(MessageOnScreen()); });
}

inline void Type(const std::string& text) { script::QueueText(text); }
inline void Press(uint8_t c) { script::QueueKey(script::Char(c)); }
inline void PressExtended(uint8_t scan) { script::QueueKey(script::Extended(scan)); }
// F, the text, Enter.
inline void Find(const std::string& text) {
  Press('F');
  Type(text);
  Press(keys::kEnter);
}

// Runs until the keys run out.
inline void RunToEnd() { ASSERT_EQ(script::RunProgram(), -1); }

inline uint16_t TopLine() { return static_cast<uint16_t>(script::State().BottomLine - 22); }

struct Cell {
  uint8_t ch = 0, attr = 0;
  bool operator==(const Cell&) const = default;
};
using Screen = std::array<Cell, 80 * 25>;

inline Screen Capture() {
  Screen s;
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col)
      s[(row - 1) * 80 + col - 1] = {script::CharAt(col, row), script::AttrAt(col, row)};
  return s;
}

// Lists the cells that differ, at most a few, as "col,row: got/want".
inline std::string Differences(const Screen& got, const Screen& want) {
  std::string out;
  int shown = 0;
  for (int i = 0; i < 80 * 25 && shown < 8; ++i) {
    if (got[i] == want[i]) continue;
    ++shown;
    out += std::to_string(i % 80 + 1) + "," + std::to_string(i / 80 + 1) + ": '" + static_cast<char>(got[i].ch) + "'/" +
           std::to_string(got[i].attr) + " want '" + static_cast<char>(want[i].ch) + "'/" +
           std::to_string(want[i].attr) + "\n";
  }
  return out;
}

}  // namespace reader
