// The terminal's own title (window title or status line), which shows the title bar's text
// on a terminal of 24 rows. The text is made of the glyphs of the title bar's cells, so
// nothing a document holds reaches the terminal as a control character.
#pragma once
#include <string>

#include "host/pc/emulated_pc.h"
#include "host/terminal/capabilities.h"

namespace terminal {

// How the terminal takes a title: its status line (tsl and fsl), xterm's title sequence, or
// not at all.
enum class TitleWay { None, StatusLine, Xterm };
TitleWay TitleWayOf(const Capabilities& caps);

// The text of the emulated title bar (row 1), blanks at both ends cut, as the glyphs of its
// bytes: UTF-8 characters, or ASCII stand-ins when the terminal is not UTF-8.
std::string TitleBarText(const pc::Machine& machine, bool utf8);

// Bytes that save the terminal's title where it can be saved (xterm keeps a stack of them).
std::string SaveTitle(const Capabilities& caps);
// Bytes that show `text` as the terminal's title.
std::string SetTitle(const Capabilities& caps, const std::string& text);
// Bytes that clear the title again and bring back a saved one.
std::string RestoreTitle(const Capabilities& caps);

}  // namespace terminal
