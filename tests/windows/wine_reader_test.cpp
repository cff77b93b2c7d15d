// The Windows reader under Wine in a pseudo-terminal, against the POSIX reader with the same
// document and the same keys: one session each, a table of steps (paging, a search with its
// highlight, Repeat, the help box, Alt-digits and a menu pick by its digit), every screen
// compared cell by cell; then an export of the whole document and a print run to TAVRIN_LPT1,
// the files byte for byte; and Esc's exit code. On 24 rows, the title bar's text as the
// window's title. Wine's console never hears of a terminal's resize, so resizing is not tested
// here. Wine's console draws the program's cells in the terminal's 16 colours, so the POSIX
// reader runs with its terminal palette; the console has no blinking, so blinking is not
// compared. The Wine prefix is made once per test run (the ctest fixture wine_prefix_make).
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/harness/pty_terminal.h"
#include "tests/e2e/harness/reader_copy.h"
#include "tests/e2e/reader_fixture.h"

namespace e2e {
namespace {

const std::string kWine = "/usr/lib/wine/wine64";
const std::string kWindowsViewer = TAVRIN_WINDOWS_VIEWER;
const std::string kPosixGuide = TAVRIN_POSIX_GUIDE;
constexpr int kWineMs = 20000;  // Wine's start and a step's picture, at most

std::string Prefix() {
  const char* prefix = std::getenv("TAVRIN_WINEPREFIX");
  return prefix != nullptr ? prefix : "";
}

// A folder of its own for each reader's files.
std::string MakeFolder(const std::string& name) {
  std::string dir = ::testing::TempDir() + "tavrin-wine-" + std::to_string(getpid()) + "-" + name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// The Windows viewer with the POSIX guide's block: the same document, made once.
std::string WindowsGuide(const std::string& dir) {
  DocumentBlock block;
  std::string error, copy = dir + "/guide.exe";
  if (!ReadBlock(kPosixGuide, block, error) || !WriteReaderCopy(kWindowsViewer, copy, block, error))
    ADD_FAILURE() << "Windows guide: " << error;
  return copy;
}

Spawn WineSpawn(const std::string& program, const std::string& dir) {
  Spawn s = SpawnOf(kWine);
  s.args = {program};
  s.env["WINEPREFIX"] = Prefix();
  s.env["WINEDEBUG"] = "-all";
  s.env["TAVRIN_LPT1"] = "printer.out";
  s.workingDirectory = dir;
  return s;
}

Spawn PosixSpawn(const std::string& dir) {
  Spawn s = SpawnOf(kPosixGuide);
  s.env["TAVRIN_PALETTE"] = "terminal";
  s.env["TAVRIN_LPT1"] = "printer.out";
  s.workingDirectory = dir;
  return s;
}

// The screens show the same: text, colours, bold, underline and reverse of every cell (a
// blank's foreground does not show). Wine's console draws its black background and grey
// text as the terminal's own default colours.
::testing::AssertionResult SameScreens(const PtyTerminal& posix, const PtyTerminal& windows) {
  if (posix.Rows() != windows.Rows() || posix.Columns() != windows.Columns())
    return ::testing::AssertionFailure() << "the terminals differ in size";
  for (int r = 1; r <= posix.Rows(); ++r)
    for (int c = 1; c <= posix.Columns(); ++c) {
      ScreenCell a = posix.CellAt(r, c), b = windows.CellAt(r, c);
      if (b.bg == kDefaultColor) b.bg = 0;
      if (b.fg == kDefaultColor) b.fg = 7;
      bool blank = a.text == " " && !a.reverse && !a.underline;
      if (a.text != b.text || a.bg != b.bg || a.reverse != b.reverse || a.underline != b.underline ||
          (!blank && (a.fg != b.fg || a.bold != b.bold)))
        return ::testing::AssertionFailure() << "row " << r << " column " << c << ": POSIX " << Describe(a)
                                             << ", Windows " << Describe(b) << "\n--- POSIX ---\n"
                                             << posix.ScreenText() << "--- Windows ---\n"
                                             << windows.ScreenText();
    }
  return ::testing::AssertionSuccess();
}

// Waits until the Windows screen is the POSIX one (Wine's console draws in its own time).
::testing::AssertionResult WaitSameScreens(PtyTerminal& posix, PtyTerminal& windows) {
  posix.Settle(150, 5000);
  windows.WaitUntil([&] { return static_cast<bool>(SameScreens(posix, windows)); }, kWineMs, 100);
  return SameScreens(posix, windows);
}

// One step of the session: keys as a terminal sends them, the text that the POSIX reader
// shows once they are taken, and the terminal's size for a resize (0: as it is).
struct Step {
  const char* name;
  std::string keys;
  std::string shows;
};

TEST(WineReader, SessionShowsWhatThePosixReaderShows) {
  ASSERT_FALSE(Prefix().empty()) << "TAVRIN_WINEPREFIX names no Wine prefix";
  std::string posixDir = MakeFolder("posix"), windowsDir = MakeFolder("windows");
  PtyTerminal posix(PosixSpawn(posixDir));
  PtyTerminal windows(WineSpawn(WindowsGuide(windowsDir), windowsDir));
  ASSERT_TRUE(posix.WaitForText("Contents of the guide"));
  ASSERT_TRUE(windows.WaitForText("Contents of the guide", kWineMs)) << windows.ScreenText();
  uint64_t firstPaintMs = NowMs();
  ASSERT_TRUE(WaitSameScreens(posix, windows)) << "the first page";
  RecordProperty("wine_first_page_ms", std::to_string(windows.Chunks().empty() ? 0 : windows.Chunks()[0].atMs));
  (void)firstPaintMs;

  const Step steps[] = {
      // clang-format off
      {"PgDn", "\x1b[6~", "Line 24 of the guide"},
      {"Down", "\x1b[B", "Line 25 of the guide"},
      {"End", "\x1b[F", "End"},
      {"Up", "\x1b[A", "Line"},
      {"Home", "\x1b[H", "Contents of the guide"},
      {"Find", "f", "Find"},
      {"FindText", "needle\r", "needle"},
      {"Repeat", "r", "needle too"},
      {"Help", "\x1bOP", "Press any key to exit help"},
      {"HelpClosed", " ", "needle"},
      {"AltTwo", "\x1b" "2", "The second part"},
      {"AltZero", "\x1b" "0", "Contents of the guide"},
      {"MenuPickThree", "3", "The third part"},
      {"BackHome", "\x1b[H", "Contents of the guide"},
      // clang-format on
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    posix.Send(step.keys);
    windows.Send(step.keys);
    ASSERT_TRUE(posix.WaitForText(step.shows)) << posix.ScreenText();
    EXPECT_TRUE(WaitSameScreens(posix, windows));
  }

  // The export of the whole document with its style characters, named as typed.
  for (PtyTerminal* t : {&posix, &windows}) {
    SCOPED_TRACE(t == &posix ? "POSIX export" : "Windows export");
    const std::string answers[][2] = {{"p", "Send to <P>rinter or <F>ile ?"},
                                      {"f", "<S>creen only or <W>hole manuscript ?"},
                                      {"w", "Send special style characters to file ? (Y/N)"},
                                      {"y", "Send to file: OUTFILE"}};
    for (const auto& [key, prompt] : answers) {
      t->Send(key);
      ASSERT_TRUE(t->WaitForRow(25, prompt, kWineMs)) << t->ScreenText();
    }
    t->Send("guide.out\r");
    ASSERT_TRUE(t->WaitUntil(
        [&] { return std::filesystem::exists((t == &posix ? posixDir : windowsDir) + "/guide.out"); }, kWineMs, 300))
        << t->ScreenText();
  }
  EXPECT_TRUE(WaitSameScreens(posix, windows)) << "after the export";
  std::string written = ReadText(posixDir + "/guide.out");
  EXPECT_FALSE(written.empty());
  EXPECT_EQ(ReadText(windowsDir + "/guide.out"), written) << "the exports differ";
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(windowsDir)) left.push_back(entry.path().filename());
  EXPECT_EQ(left.size(), 2u) << "a temporary file was left beside the export";  // guide.exe, guide.out

  // The screen alone without style characters over that file: the overwrite question, then
  // the old file replaced whole.
  for (PtyTerminal* t : {&posix, &windows}) {
    SCOPED_TRACE(t == &posix ? "POSIX export over" : "Windows export over");
    const std::string answers[][2] = {{"p", "Send to <P>rinter or <F>ile ?"},
                                      {"f", "<S>creen only or <W>hole manuscript ?"},
                                      {"s", "Send special style characters to file ? (Y/N)"},
                                      {"n", "Send to file: OUTFILE"},
                                      {"guide.out\r", "File already exists.  Overwrite ? (Y/N)"}};
    for (const auto& [key, prompt] : answers) {
      t->Send(key);
      ASSERT_TRUE(t->WaitForRow(25, prompt, kWineMs)) << t->ScreenText();
    }
    std::string before = ReadText((t == &posix ? posixDir : windowsDir) + "/guide.out");
    t->Send("y");
    ASSERT_TRUE(t->WaitUntil([&] { return ReadText((t == &posix ? posixDir : windowsDir) + "/guide.out") != before; },
                             kWineMs, 300))
        << t->ScreenText();
  }
  EXPECT_EQ(ReadText(windowsDir + "/guide.out"), ReadText(posixDir + "/guide.out")) << "the screens' exports differ";
  EXPECT_LT(ReadText(windowsDir + "/guide.out").size(), written.size()) << "the screen alone replaced the whole";

  // A print run of the whole document with the Epson codes to TAVRIN_LPT1, a file.
  for (PtyTerminal* t : {&posix, &windows}) {
    SCOPED_TRACE(t == &posix ? "POSIX print" : "Windows print");
    const std::string answers[][2] = {{"p", "Send to <P>rinter or <F>ile ?"},
                                      {"p", "<S>creen only or <W>hole manuscript ?"},
                                      {"w", "Printing page length:  66"},
                                      {"\r", "Pause after each page ? (Y/N)"},
                                      {"n", "Send standard Epson printer codes ? (Y/N)"}};
    for (const auto& [key, prompt] : answers) {
      t->Send(key);
      ASSERT_TRUE(t->WaitForRow(25, prompt, kWineMs)) << t->ScreenText();
    }
    t->Send("y");
    ASSERT_TRUE(t->WaitUntil([&] { return t->RowText(25).find("<F>ind") != std::string::npos; }, kWineMs, 300))
        << t->ScreenText();
  }
  std::string printed = ReadText(posixDir + "/printer.out");
  EXPECT_NE(printed.find("\x1b"
                         "C"),
            std::string::npos)
      << "the page length command";
  EXPECT_EQ(ReadText(windowsDir + "/printer.out"), printed) << "the printer's bytes differ";

  posix.Send(keys::kEsc);
  windows.Send(keys::kEsc);
  int posixCode = posix.WaitExit(5000);
  EXPECT_EQ(windows.WaitExit(kWineMs), posixCode) << "Esc's exit code";
}

// A guide.exe made by tavrin from a text larger than the block: Windows' loader leaves the
// larger form after the image alone, and the reader finds it in its own file.
TEST(WineReader, MadeLargerReaderShowsItsWholeText) {
  ASSERT_FALSE(Prefix().empty()) << "TAVRIN_WINEPREFIX names no Wine prefix";
  std::string dir = MakeFolder("larger");
  std::string text;
  for (int n = 1; n <= 3000; ++n) text += "Line " + std::to_string(n) + " of a text larger than the block.\n";
  std::ofstream(dir + "/large.txt") << text;
  std::string command = std::string(TAVRIN_PROGRAM) + " make --target windows '" + dir + "/large.txt' -o '" + dir +
                        "/guide.exe' --title 'A larger guide'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  PtyTerminal windows(WineSpawn(dir + "/guide.exe", dir));
  ASSERT_TRUE(windows.WaitForText("Line 23 of a text", kWineMs)) << windows.ScreenText();
  EXPECT_NE(windows.RowText(1).find("A larger guide"), std::string::npos) << windows.RowText(1);
  windows.Send("\x1b[F");
  EXPECT_TRUE(windows.WaitForText("Line 3000 of a text larger than the block.", kWineMs)) << windows.ScreenText();
  windows.Send(keys::kEsc);
  EXPECT_EQ(windows.WaitExit(kWineMs), 0);
}

// With its output redirected the reader writes the document as the POSIX reader does; a
// colour parameter it refuses says so on the console after it has ended, with exit code 2.
TEST(WineReader, RedirectedOutputAndARefusedColourAreAsOnPosix) {
  ASSERT_FALSE(Prefix().empty()) << "TAVRIN_WINEPREFIX names no Wine prefix";
  std::string dir = MakeFolder("plain"), guide = WindowsGuide(dir);
  std::string wine = "env -i PATH=/usr/bin:/bin HOME=/tmp WINEDEBUG=-all WINEPREFIX='" + Prefix() + "' " + kWine;
  ASSERT_EQ(std::system(("cd '" + dir + "' && " + wine + " guide.exe > windows.txt 2>/dev/null </dev/null").c_str()),
            0);
  ASSERT_EQ(std::system(("'" + kPosixGuide + "' > '" + dir + "/posix.txt' </dev/null").c_str()), 0);
  std::string posix = ReadText(dir + "/posix.txt");
  EXPECT_NE(posix.find("Contents of the guide"), std::string::npos);
  EXPECT_EQ(ReadText(dir + "/windows.txt"), posix);

  Spawn spawn = WineSpawn(guide, dir);
  spawn.args.push_back("xyz");
  PtyTerminal windows(spawn);
  EXPECT_EQ(windows.WaitExit(kWineMs), 2);
  EXPECT_NE(windows.ScreenText().find("Valid colours 0..18"), std::string::npos) << windows.ScreenText();
}

// Ctrl-C acts as Ctrl-Break: the console put back, "^C" on it and exit code 255, as on POSIX.
TEST(WineReader, CtrlCEndsTheReaderAsOnPosix) {
  ASSERT_FALSE(Prefix().empty()) << "TAVRIN_WINEPREFIX names no Wine prefix";
  std::string posixDir = MakeFolder("posix-break"), windowsDir = MakeFolder("windows-break");
  PtyTerminal posix(PosixSpawn(posixDir));
  PtyTerminal windows(WineSpawn(WindowsGuide(windowsDir), windowsDir));
  ASSERT_TRUE(posix.WaitForText("Contents of the guide"));
  ASSERT_TRUE(windows.WaitForText("Contents of the guide", kWineMs)) << windows.ScreenText();
  posix.Send(keys::kCtrlC);
  windows.Send(keys::kCtrlC);
  int posixCode = posix.WaitExit(5000);
  EXPECT_EQ(posixCode, 255);
  EXPECT_EQ(windows.WaitExit(kWineMs), posixCode);
  EXPECT_NE(windows.ScreenText().find("^C"), std::string::npos) << windows.ScreenText();
}

// On 24 rows, with the colour scheme of a parameter.
TEST(WineReader, TwentyFourRowsShowTheTitleBarAsTheTitle) {
  ASSERT_FALSE(Prefix().empty()) << "TAVRIN_WINEPREFIX names no Wine prefix";
  std::string posixDir = MakeFolder("posix-24"), windowsDir = MakeFolder("windows-24");
  Spawn posixSpawn = PosixSpawn(posixDir), windowsSpawn = WineSpawn(WindowsGuide(windowsDir), windowsDir);
  posixSpawn.rows = windowsSpawn.rows = 24;
  posixSpawn.args.push_back("7");  // a colour scheme of the parameter, the same on both
  windowsSpawn.args.push_back("7");
  PtyTerminal posix(posixSpawn);
  PtyTerminal windows(windowsSpawn);
  ASSERT_TRUE(posix.WaitForText("Contents of the guide"));
  ASSERT_TRUE(windows.WaitForText("Contents of the guide", kWineMs)) << windows.ScreenText();
  EXPECT_TRUE(WaitSameScreens(posix, windows));
  EXPECT_EQ(posix.Title(), "The guide");
  EXPECT_EQ(windows.Title(), posix.Title());
  posix.Send(keys::kEsc);
  windows.Send(keys::kEsc);
  EXPECT_EQ(posix.WaitExit(5000), 0);
  EXPECT_EQ(windows.WaitExit(kWineMs), 0);
}

}  // namespace
}  // namespace e2e
