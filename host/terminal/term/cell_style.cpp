// Attribute bytes to terminal styles, for colour and monochrome adapters.
#include "host/terminal/term/cell_style.h"

namespace terminal {

const uint8_t kTerminalIndex[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

namespace {

// A monochrome display: background 7 reverse, foreground 1 on background 0 underlined,
// foreground and background 0 blank, foreground bit 3 bold, bit 7 blink.
CellStyle MonochromeStyle(uint8_t attr, bool blinkEnabled, bool& hidden) {
  CellStyle s;
  uint8_t fg = attr & 0x07, bg = (attr >> 4) & 0x07;
  hidden = fg == 0 && bg == 0;
  if (hidden) return s;
  if (bg == 7) s.flags |= kReverse;
  if (fg == 1 && bg == 0) s.flags |= kUnderline;
  if (attr & 0x08) s.flags |= kBold;
  if ((attr & 0x80) && blinkEnabled) s.flags |= kBlink;
  return s;
}

// A colour adapter on a terminal without colours: a coloured background as reverse video,
// a bright foreground as bold.
CellStyle ColorlessStyle(uint8_t attr, bool blinkEnabled) {
  CellStyle s;
  uint8_t bg = blinkEnabled ? (attr >> 4) & 0x07 : attr >> 4;
  if (bg != 0) s.flags |= kReverse;
  if (attr & 0x08) s.flags |= kBold;
  if ((attr & 0x80) && blinkEnabled) s.flags |= kBlink;
  return s;
}

CellStyle ColorStyle(uint8_t attr, const RenderMode& mode) {
  CellStyle s;
  uint8_t fg = attr & 0x0F, bg = attr >> 4;
  if (mode.blinkEnabled) {
    if (bg & 0x08) s.flags |= kBlink;
    bg &= 0x07;
  }
  if (mode.depth == ColorDepth::Eight) {
    if (fg & 0x08) s.flags |= kBold;
    fg &= 0x07;
    // A bright background shows as its dark twin; dark grey's is the black of the border
    // around the screen, so those cells (the status rows') show in reverse video instead.
    if (bg == 0x08) s.flags |= kReverse;
    bg &= 0x07;
  }
  s.fg = kTerminalIndex[fg];
  s.bg = kTerminalIndex[bg];
  return s;
}

}  // namespace

CellStyle StyleOfAttribute(uint8_t attr, const RenderMode& mode, bool& hidden) {
  hidden = false;
  if (mode.adapter == pc::Adapter::Mda) return MonochromeStyle(attr, mode.blinkEnabled, hidden);
  if (mode.depth == ColorDepth::None) return ColorlessStyle(attr, mode.blinkEnabled);
  return ColorStyle(attr, mode);
}

}  // namespace terminal
