// The VGA palette, its nearest 256-colour indexes, and the palette a terminal is sent.
#include "host/terminal/term/palette.h"

#include <cstdlib>
#include <cstring>

namespace terminal {

const Rgb kVgaColors[16] = {
    {0, 0, 0},     {0, 0, 170},     {0, 170, 0},    {0, 170, 170},   {170, 0, 0},   {170, 0, 170},
    {170, 85, 0},  {170, 170, 170}, {85, 85, 85},   {85, 85, 255},   {85, 255, 85}, {85, 255, 255},
    {255, 85, 85}, {255, 85, 255},  {255, 255, 85}, {255, 255, 255},
};

namespace {

constexpr int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

int Square(int n) { return n * n; }

int Distance(Rgb a, int r, int g, int b) { return Square(a.red - r) + Square(a.green - g) + Square(a.blue - b); }

int NearestLevel(int value) {
  int best = 0;
  for (int i = 1; i < 6; ++i)
    if (Square(kCubeLevels[i] - value) < Square(kCubeLevels[best] - value)) best = i;
  return best;
}

bool Equals(const char* value, const char* name) { return value != nullptr && std::strcmp(value, name) == 0; }

std::string DirectSequence(bool foreground, Rgb c) {
  return std::string(foreground ? "\x1b[38;2;" : "\x1b[48;2;") + std::to_string(c.red) + ";" + std::to_string(c.green) +
         ";" + std::to_string(c.blue) + "m";
}

// The VGA colour of terminal colour index `index` (kTerminalIndex is its own inverse).
Rgb ColorOfIndex(uint8_t index) { return kVgaColors[kTerminalIndex[index & 15]]; }

// The palette's forms of the 16 colours, by terminal colour index: the nearest of the 256
// colours, and the 24-bit sequences, each made on first use (a terminal takes one of them).
struct CubeForms {
  uint8_t cube[16];
};

CubeForms MakeCubeForms() {
  CubeForms f;
  for (uint8_t index = 0; index < 16; ++index) f.cube[index] = Nearest256(ColorOfIndex(index));
  return f;
}

struct DirectForms {
  std::string direct[2][16];  // background, foreground
};

DirectForms MakeDirectForms() {
  DirectForms f;
  for (uint8_t index = 0; index < 16; ++index)
    for (int fg = 0; fg < 2; ++fg) f.direct[fg][index] = DirectSequence(fg == 1, ColorOfIndex(index));
  return f;
}

}  // namespace

uint8_t Nearest256(Rgb color) {
  int r = NearestLevel(color.red), g = NearestLevel(color.green), b = NearestLevel(color.blue);
  int best = 16 + 36 * r + 6 * g + b;
  int bestDistance = Distance(color, kCubeLevels[r], kCubeLevels[g], kCubeLevels[b]);
  for (int i = 0; i < 24; ++i) {
    int level = 8 + 10 * i;
    int d = Distance(color, level, level, level);
    if (d < bestDistance) {
      best = 232 + i;
      bestDistance = d;
    }
  }
  return static_cast<uint8_t>(best);
}

namespace {

bool Given(const char* value) { return value != nullptr && *value != '\0'; }

// A terminal of the xterm family that says in the environment that it shows 24-bit colours.
bool AnnouncesDirectColor(const Capabilities& caps, const TerminalSays& says) {
  if (says.multiplexer || caps.name.rfind("xterm", 0) != 0) return false;
  constexpr long kVteWithDirectColor = 3600;  // VTE 0.36
  return Given(says.xtermVersion) || Given(says.konsoleVersion) ||
         (Given(says.vteVersion) && std::strtol(says.vteVersion, nullptr, 10) >= kVteWithDirectColor);
}

}  // namespace

Palette ChoosePalette(const Capabilities& caps, ColorDepth depth, const TerminalSays& says) {
  if (depth == ColorDepth::None) return Palette::Terminal;
  if (caps.directColor || Equals(says.colorTerm, "truecolor") || Equals(says.colorTerm, "24bit") ||
      AnnouncesDirectColor(caps, says))
    return Palette::Direct;
  if (caps.colors >= 256 && !caps.setaf.empty() && !caps.setab.empty()) return Palette::Cube256;
  return Palette::Terminal;
}

Palette ChoosePalette(const Capabilities& caps, ColorDepth depth, const char* colorTerm) {
  TerminalSays says;
  says.colorTerm = colorTerm;
  return ChoosePalette(caps, depth, says);
}

bool ParsePaletteName(const char* value, bool& terminalColors) {
  terminalColors = Equals(value, "terminal");
  return value == nullptr || *value == '\0' || terminalColors || Equals(value, "vga");
}

uint8_t CubeIndexOf(uint8_t index) {
  static const CubeForms kForms = MakeCubeForms();
  return kForms.cube[index & 15];
}

const std::string& DirectColorSequence(bool foreground, uint8_t index) {
  static const DirectForms kForms = MakeDirectForms();
  return kForms.direct[foreground][index & 15];
}

}  // namespace terminal
