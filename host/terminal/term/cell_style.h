// How a PC attribute byte shows on a terminal: colours as terminal colour indexes and the
// attributes bold, blink, reverse and underline. A colour adapter maps its 16 colours onto
// the terminal's 16 (or 8, bright foreground as bold); a monochrome adapter is drawn the way
// a monochrome display shows its attributes, without colours.
#pragma once
#include <cstdint>

#include "host/pc/emulated_pc.h"

namespace terminal {

inline constexpr uint8_t kDefaultColor = 0xFF;  // the terminal's own foreground or background

enum StyleFlag : uint8_t { kBold = 1, kBlink = 2, kReverse = 4, kUnderline = 8 };

struct CellStyle {
  uint8_t fg = kDefaultColor;  // terminal colour index 0-15, or kDefaultColor
  uint8_t bg = kDefaultColor;
  uint8_t flags = 0;  // StyleFlag bits
  bool operator==(const CellStyle&) const = default;
};

// One cell as the terminal shows it: the code page 437 byte whose glyph it draws (a blank
// is ' ') and its style.
struct TermCell {
  uint8_t glyph = ' ';
  CellStyle style;
};

// What the terminal can show: no colours, 8 colours, or 16 and more.
enum class ColorDepth : uint8_t { None, Eight, Sixteen };

struct RenderMode {
  pc::Adapter adapter = pc::Adapter::Vga;
  bool blinkEnabled = false;  // attribute bit 7 blinks (true) or is a bright background
  ColorDepth depth = ColorDepth::Sixteen;
  bool operator==(const RenderMode&) const = default;
};

// PC colour n is terminal colour index kTerminalIndex[n]: the PC counts blue as bit 0,
// the terminal red.
extern const uint8_t kTerminalIndex[16];

// The style of an attribute byte. `hidden` is set when the cell's character does not show
// (a monochrome attribute with foreground and background 0).
CellStyle StyleOfAttribute(uint8_t attribute, const RenderMode& mode, bool& hidden);

}  // namespace terminal
