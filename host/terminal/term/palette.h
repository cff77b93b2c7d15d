// The colours a terminal is sent for the PC's 16: the VGA palette's own values where the
// terminal can show them (24-bit colour, or the nearest of the 256-colour cube and grey
// ramp), else the terminal's 16 colours, whose shades its theme chooses.
#pragma once
#include <cstdint>
#include <string>

#include "host/terminal/term/capabilities.h"

namespace terminal {

enum class Palette : uint8_t {
  Terminal,  // the terminal's own 16 colours
  Cube256,   // the nearest of the 256-colour cube and grey ramp (indexes 16 to 255)
  Direct,    // 24-bit colour
};

struct Rgb {
  uint8_t red, green, blue;
};

// The VGA palette of text mode, by PC colour number.
extern const Rgb kVgaColors[16];

// The index (16 to 255) of the 256-colour palette nearest to the colour: the 6 x 6 x 6 cube
// of levels 0, 95, 135, 175, 215, 255 and the grey ramp 8, 18, .. 238, by the distance in
// RGB. The 16 first indexes are left out: their shades are the theme's.
uint8_t Nearest256(Rgb color);

// What a terminal says of itself in the environment, beside its terminfo entry: a stock
// xterm runs as TERM=xterm (8 colours) and shows 24-bit colours all the same.
struct TerminalSays {
  const char* colorTerm = nullptr;       // COLORTERM
  const char* xtermVersion = nullptr;    // XTERM_VERSION: xterm itself
  const char* vteVersion = nullptr;      // VTE_VERSION: GNOME Terminal and the other VTE terminals
  const char* konsoleVersion = nullptr;  // KONSOLE_VERSION
  bool multiplexer = false;              // TMUX or STY: the variables above are the outer terminal's
};

// The palette for a terminal: `terminal` in TAVRIN_PALETTE keeps its own colours; 24-bit
// where terminfo says so (RGB or Tc), COLORTERM is truecolor or 24bit, or an xterm type runs
// in xterm, VTE 0.36 or later or Konsole, as their version variables say (not inside tmux or
// screen, whose type is what counts there); the 256 colours where the entry has them; else its
// 16. A terminal without colours keeps its own (none).
Palette ChoosePalette(const Capabilities& caps, ColorDepth depth, const TerminalSays& says);
Palette ChoosePalette(const Capabilities& caps, ColorDepth depth, const char* colorTerm);

// False when TAVRIN_PALETTE's value names no palette; `terminal` keeps the terminal's own
// colours, `vga` (or no value) gives the VGA palette where the terminal can show it.
bool ParsePaletteName(const char* value, bool& terminalColors);

// For terminal colour index `index` (0 to 15, see kTerminalIndex): the 256-colour index of
// its VGA shade, and the SGR sequence that sets the foreground (or background) to that
// shade in 24 bits (ISO 8613-6's form with semicolons, which every 24-bit terminal takes).
uint8_t CubeIndexOf(uint8_t index);
const std::string& DirectColorSequence(bool foreground, uint8_t index);

}  // namespace terminal
