// The VGA palette on terminals: the nearest of the 256 colours for each of the 16, the
// palette chosen from terminfo, COLORTERM and TAVRIN_PALETTE, and the bytes the presenter
// sends in each palette.
#include "host/terminal/term/palette.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "host/pc/emulated_pc.h"
#include "host/terminal/term/capabilities.h"
#include "host/terminal/term/presenter.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/test_terminfo.h"
#include "tests/terminal/load_terminal.h"

namespace terminal {
namespace {

// Worked out by hand: each channel to the nearest cube level (0 95 135 175 215 255), and the
// greys to the ramp (8 + 10 k at 232 + k) where that is nearer.
TEST(PaletteTest, TheNearestOfThe256ColoursForEachPcColour) {
  const uint8_t expected[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(Nearest256(kVgaColors[pc]), expected[pc]) << "PC colour " << pc;
  EXPECT_EQ(Nearest256(Rgb{238, 238, 238}), 255) << "the last grey";
  EXPECT_EQ(Nearest256(Rgb{8, 8, 8}), 232) << "the first grey";
  EXPECT_EQ(Nearest256(Rgb{96, 134, 176}), 16 + 36 * 1 + 6 * 2 + 3) << "a colour inside the cube";
}

TEST(PaletteTest, TerminalColourIndexesGetTheirPcColoursShade) {
  // Terminal index 4 is blue (PC colour 1), index 8 dark grey (PC colour 8).
  EXPECT_EQ(CubeIndexOf(4), 19);
  EXPECT_EQ(CubeIndexOf(10), 83);
  EXPECT_EQ(CubeIndexOf(8), 240);
  EXPECT_EQ(DirectColorSequence(true, 10), "\x1b[38;2;85;255;85m");
  EXPECT_EQ(DirectColorSequence(false, 8), "\x1b[48;2;85;85;85m");
  EXPECT_EQ(DirectColorSequence(false, 3), "\x1b[48;2;170;85;0m") << "index 3 is PC colour 6, brown";
}

TEST(PaletteTest, ThePaletteOfEachTerminal) {
  setenv("TERMINFO", testterm::DirectColourTerminfo().c_str(), 1);
  struct {
    const char* term;
    const char* colorTerm;
    Palette palette;
  } cases[] = {
      {"xterm-256color", nullptr, Palette::Cube256},  {"xterm-256color", "truecolor", Palette::Direct},
      {"xterm-256color", "24bit", Palette::Direct},   {"xterm-256color", "yes", Palette::Cube256},
      {"tmux-256color", nullptr, Palette::Cube256},   {"xterm", nullptr, Palette::Terminal},
      {"xterm", "truecolor", Palette::Direct},        {"linux", nullptr, Palette::Terminal},
      {"tavrin-rgb", nullptr, Palette::Direct},       {"tavrin-tc", nullptr, Palette::Direct},
      {"xterm-mono", "truecolor", Palette::Terminal},  // no colours at all
  };
  for (const auto& c : cases) {
    Capabilities caps = Load(c.term);
    EXPECT_EQ(ChoosePalette(caps, DepthOf(caps), c.colorTerm), c.palette)
        << c.term << " COLORTERM=" << (c.colorTerm ? c.colorTerm : "");
  }
  unsetenv("TERMINFO");
  Capabilities xterm = Load("xterm-256color");
  EXPECT_EQ(ChoosePalette(xterm, ColorDepth::None, "truecolor"), Palette::Terminal) << "NO_COLOR";
  EXPECT_EQ(ChoosePalette(BuiltInXterm("kitty"), ColorDepth::Sixteen, nullptr), Palette::Terminal);
}

// The terminals that say in the environment what they show beside an entry of fewer colours.
TEST(PaletteTest, TheEnvironmentSaysWhatTheTerminalShows) {
  struct {
    const char* term;
    const char *xterm, *vte, *konsole;
    bool multiplexer;
    Palette palette;
  } cases[] = {
      {"xterm", "XTerm(379)", nullptr, nullptr, false, Palette::Direct},
      {"xterm", nullptr, "7200", nullptr, false, Palette::Direct},
      {"xterm", nullptr, "3600", nullptr, false, Palette::Direct},
      {"xterm", nullptr, "3405", nullptr, false, Palette::Terminal},  // before VTE 0.36
      {"xterm-256color", nullptr, "3405", nullptr, false, Palette::Cube256},
      {"xterm", nullptr, nullptr, "220401", false, Palette::Direct},
      {"xterm", "", "", "", false, Palette::Terminal},
      // inside tmux or screen the variables are the outer terminal's: the type counts
      {"xterm", "XTerm(379)", nullptr, nullptr, true, Palette::Terminal},
      {"screen", "XTerm(379)", "7200", nullptr, false, Palette::Terminal},
      {"linux", "XTerm(379)", nullptr, nullptr, false, Palette::Terminal},
  };
  for (const auto& c : cases) {
    Capabilities caps = Load(c.term);
    TerminalSays says;
    says.xtermVersion = c.xterm, says.vteVersion = c.vte, says.konsoleVersion = c.konsole;
    says.multiplexer = c.multiplexer;
    EXPECT_EQ(ChoosePalette(caps, DepthOf(caps), says), c.palette)
        << c.term << " " << (c.xterm ? c.xterm : "-") << " " << (c.vte ? c.vte : "-") << " "
        << (c.konsole ? c.konsole : "-") << (c.multiplexer ? " multiplexer" : "");
  }
  TerminalSays xterm;
  xterm.xtermVersion = "XTerm(379)";
  EXPECT_EQ(ChoosePalette(Load("xterm"), ColorDepth::None, xterm), Palette::Terminal) << "NO_COLOR";
}

TEST(PaletteTest, PaletteNames) {
  struct {
    const char* value;
    bool valid, terminal;
  } cases[] = {{nullptr, true, false},   {"", true, false},          {"vga", true, false},
               {"terminal", true, true}, {"Terminal", false, false}, {"ega", false, false}};
  for (const auto& c : cases) {
    bool terminal = !c.terminal;
    EXPECT_EQ(ParsePaletteName(c.value, terminal), c.valid) << (c.value ? c.value : "unset");
    if (c.valid) {
      EXPECT_EQ(terminal, c.terminal) << (c.value ? c.value : "unset");
    }
  }
}

// The presenter sends the 16 colours in the palette's shades; the difference engine and its
// costs are the same in every palette.
TEST(PaletteTest, ThePresenterSendsThePalettesShades) {
  pc::ResetMachine(pc::Adapter::Vga);
  pc::Machine& m = pc::TheMachine();
  m.blinkEnabled = false;
  m.cursorTop = 0x20;
  for (int i = 0; i < pc::kColumns * pc::kRows; ++i) {
    m.page[i * 2] = ' ';
    m.page[i * 2 + 1] = 0x07;
  }
  const char text[] = "Go";
  for (int i = 0; i < 2; ++i) {
    m.page[i * 2] = static_cast<uint8_t>(text[i]);
    m.page[i * 2 + 1] = 0x8A;  // bright green on dark grey
  }
  Capabilities caps = Load("xterm-256color");
  struct {
    Palette palette;
    std::string foreground, background, black;
  } cases[] = {
      {Palette::Terminal, "\x1b[92m", "\x1b[100m", "\x1b[40m"},
      {Palette::Cube256, "\x1b[38;5;83m", "\x1b[48;5;240m", "\x1b[48;5;16m"},
      {Palette::Direct, "\x1b[38;2;85;255;85m", "\x1b[48;2;85;85;85m", "\x1b[48;2;0;0;0m"},
  };
  for (const auto& c : cases) {
    PresentOptions options;
    options.palette = c.palette;
    Frame frame;
    BuildFrame(m, options, 25, 80, frame);
    TerminalState state;
    ResetTerminalState(state, 25, 80);
    std::string out;
    Present(caps, options, frame, nullptr, 0, state, out);
    EXPECT_NE(out.find(c.foreground + c.background + "Go"), std::string::npos) << static_cast<int>(c.palette);
    EXPECT_NE(out.find(c.black), std::string::npos) << "the screen cleared in black " << static_cast<int>(c.palette);
    EXPECT_EQ(state.sgr.fg, 10) << "the state keeps the colour index";
    std::string again;
    Present(caps, options, frame, nullptr, 0, state, again);
    EXPECT_EQ(again, "") << static_cast<int>(c.palette);
  }
}

}  // namespace
}  // namespace terminal
