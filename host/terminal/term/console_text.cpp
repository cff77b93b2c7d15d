// The program's console text, written as plain lines: for a program that ends before its
// screen was shown, and for the plain output's messages.
#include "host/terminal/term/console_text.h"

#include <vector>

#include "host/pc/emulated_pc.h"
#include "host/terminal/term/glyphs.h"

namespace terminal {

std::string ConsoleText(bool utf8) {
  const pc::Machine& m = pc::TheMachine();
  std::vector<std::string> lines;
  for (int r = 0; r < pc::kRows; ++r) {
    std::string line;
    for (int c = 0; c < pc::kColumns; ++c) {
      const Glyph& g = GlyphOf(pc::CellChar(m, c, r), utf8);
      line.append(g.bytes, g.length);
    }
    line.erase(line.find_last_not_of(' ') + 1);
    lines.push_back(line);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace terminal
