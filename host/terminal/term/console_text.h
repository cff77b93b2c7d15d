// The program's console text as plain lines (the PC's screen rows as glyphs, trailing blanks
// and empty last rows dropped), for a host that shows it after its own screen is gone.
#pragma once
#include <string>

namespace terminal {

// Each line ended by CR LF; UTF-8 glyphs or their ASCII stand-ins.
std::string ConsoleText(bool utf8);

}  // namespace terminal
