// The terminal's own title (window title or status line), which shows the title bar's text
// on a terminal of 24 rows. The text is made of the glyphs of the title bar's cells, so
// nothing a document holds reaches the terminal as a control character.
#pragma once
#include <string>

#include "host/pc/emulated_pc.h"
#include "host/terminal/term/capabilities.h"

namespace terminal {

// How the terminal takes a title: xterm's title sequence with its title stack, which puts
// the user's title back afterwards (xterm's family, and tmux: a tmux type or TMUX set), or
// not at all. A status line of terminfo (tsl, fsl, as screen's types have) is not used: its
// strings can set and clear the line, never give back what it showed, so the title is left
// alone there rather than wiped.
enum class TitleWay { None, Xterm };
TitleWay TitleWayOf(const Capabilities& caps);

// The text of the emulated title bar (row 1), blanks at both ends cut, as the glyphs of its
// bytes: UTF-8 characters, or ASCII stand-ins when the terminal is not UTF-8.
std::string TitleBarText(const pc::Machine& machine, bool utf8);

// Bytes that push the terminal's title onto its stack.
std::string SaveTitle(const Capabilities& caps);
// Bytes that show `text` as the terminal's title.
std::string SetTitle(const Capabilities& caps, const std::string& text);
// Bytes that pop the title pushed by SaveTitle: the user's title again.
std::string RestoreTitle(const Capabilities& caps);

}  // namespace terminal
