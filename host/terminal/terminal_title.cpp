// Title sequences: terminfo's status line where the entry has one, else xterm's OSC 2 for
// the terminals known to take it, with its title stack (CSI 22 t saves, CSI 23 t restores;
// a terminal without the stack keeps the cleared title).
#include "host/terminal/terminal_title.h"

#include "host/terminal/glyphs.h"

namespace terminal {
namespace {

constexpr char kXtermSetTitle[] = "\x1b]2;";
constexpr char kXtermEndTitle[] = "\x07";
constexpr char kXtermPushTitle[] = "\x1b[22;2t";
constexpr char kXtermPopTitle[] = "\x1b[23;2t";

}  // namespace

TitleWay TitleWayOf(const Capabilities& caps) {
  if (!caps.tsl.empty() && !caps.fsl.empty()) return TitleWay::StatusLine;
  return caps.xtermTitle ? TitleWay::Xterm : TitleWay::None;
}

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
  switch (TitleWayOf(caps)) {
    case TitleWay::StatusLine: return Param(caps.tsl, 0) + text + caps.fsl;
    case TitleWay::Xterm: return kXtermSetTitle + text + kXtermEndTitle;
    case TitleWay::None: break;
  }
  return {};
}

std::string RestoreTitle(const Capabilities& caps) {
  switch (TitleWayOf(caps)) {
    case TitleWay::StatusLine: return caps.dsl.empty() ? SetTitle(caps, "") : caps.dsl;
    case TitleWay::Xterm: return SetTitle(caps, "") + kXtermPopTitle;
    case TitleWay::None: break;
  }
  return {};
}

}  // namespace terminal
