// What the terminal can do, read from the terminfo database: the strings the presenter sends,
// the numbers and flags it relies on, and the key strings. Nothing is assumed of a terminal
// that its entry does not say. Capabilities are plain values, so a test can load any entry.
#pragma once
#include <string>
#include <vector>

#include "host/terminal/term/cell_style.h"
#include "host/terminal/term/key_decoder.h"

namespace terminal {

struct Capabilities {
  std::string name;
  int colors = 0;
  int screenLines = 0, screenColumns = 0;  // the entry's size, 0 when it has none
  bool bce = false;                        // erasing fills with the current background colour
  bool autoMargins = false;                // am: writing the last column wraps
  bool lateWrap = false;                   // xenl: the wrap waits for the next character
  bool directColor = false;                // RGB or Tc: the terminal takes 24-bit colours
  // Strings, empty when the terminal has none; parameterised ones are filled by Param.
  std::string cup, csr, ind, indn, ri, rin, il1, il, dl1, dl;
  std::string sgr0, setaf, setab, setf, setb, bold, blink, rev, smul;
  std::string civis, cnorm, smcup, rmcup, smkx, rmkx, rmam, smam;
  std::string el, ech, rep, clear, bel, hpa, vpa, cuf, cuf1, cub, cub1, cud1, cr, home;
  // The terminal's own title or status line: tsl (to it, at a column) and fsl (back from it),
  // dsl (hide it); xtermTitle when the terminal takes xterm's title sequences with its title
  // stack (xterm's family, tmux).
  std::string tsl, fsl, dsl;
  bool xtermTitle = false;
  // xterm's metaSendsEscape mode (1036) while the reader runs, so that Alt with a key comes
  // as Esc and the key: its setting saved and set, and the saved setting put back (XTSAVE,
  // XTRESTORE). Empty where the terminal is not of the xterm family.
  std::string metaOn, metaRestore;
  std::vector<KeyString> keys;
};

// Reads the entry of the terminal type; false (with the reason) when there is none.
bool LoadCapabilities(const char* term, Capabilities& caps, std::string& error);

// The built-in description of the xterm-compatible terminal that today's emulators speak,
// for a terminal type without an entry: cursor addressing, scroll region, 16 colours,
// alternate screen, the common key strings, xterm's title.
Capabilities BuiltInXterm(const char* term);

// The capability with its parameters filled in, without padding; empty for a capability that
// UnsafeCapability would name.
std::string Param(const std::string& capability, int p1, int p2 = 0);

// The first parameterised string of the entry that cannot be filled in safely, with the reason
// ("setaf: it takes a string parameter"); empty when there is none.
std::string UnsafeCapability(const Capabilities& caps);

ColorDepth DepthOf(const Capabilities& caps);

}  // namespace terminal
