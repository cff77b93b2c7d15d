// Title sequences: xterm's OSC 2 for the terminals known to take it, inside its title stack
// (CSI 22 ; 0 t pushes the window's and the icon's title, CSI 23 ; 0 t pops them), so that
// the title the user had comes back on the way out.
#include "host/terminal/term/terminal_title.h"

#include "host/terminal/term/glyphs.h"

namespace terminal {
namespace {

constexpr char kXtermSetTitle[] = "\x1b]2;";
constexpr char kXtermEndTitle[] = "\x07";
constexpr char kXtermPushTitle[] = "\x1b[22;0t";
constexpr char kXtermPopTitle[] = "\x1b[23;0t";

}  // namespace

TitleWay TitleWayOf(const Capabilities& caps) { return caps.xtermTitle ? TitleWay::Xterm : TitleWay::None; }

std::string TitleBarText(const pc::Machine& machine, bool utf8) {
  int first = 0, last = pc::kColumns - 1;
  auto blank = [&](int c) {
    uint8_t ch = pc::CellChar(machine, c, 0);
    return ch == ' ' || ch == 0;
  };
  while (first <= last && blank(first)) ++first;
  while (last >= first && blank(last)) --last;
  std::string text;
  for (int c = first; c <= last; ++c) {
    const Glyph& g = GlyphOf(pc::CellChar(machine, c, 0), utf8);
    text.append(g.bytes, g.length);
  }
  return text;
}

std::string SaveTitle(const Capabilities& caps) { return TitleWayOf(caps) == TitleWay::Xterm ? kXtermPushTitle : ""; }

std::string SetTitle(const Capabilities& caps, const std::string& text) {
  return TitleWayOf(caps) == TitleWay::Xterm ? kXtermSetTitle + text + kXtermEndTitle : "";
}

std::string RestoreTitle(const Capabilities& caps) { return TitleWayOf(caps) == TitleWay::Xterm ? kXtermPopTitle : ""; }

}  // namespace terminal
