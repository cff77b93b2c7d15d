// The reader on real terminal types: colours cell by cell, the ways out and what they leave
// on the user's terminal, signals, resize, suspend, and what one scroll costs in bytes.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/e2e/reader_fixture.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/test_terminfo.h"

namespace e2e {
namespace {

// Shipped block colours: body 1Bh, highlight 1Eh, status 8Ah, on xterm-256color in the VGA
// shades' nearest of the 256 colours.
constexpr int kBodyFg = kIndex256[0xB], kBodyBg = kIndex256[1], kStatusFg = kIndex256[0xA], kStatusBg = kIndex256[8];

std::string Numbered40() { return ReaderWith("numbered40", Document{NumberedDocument(40)}); }

void ExpectRestored(const PtyTerminal& t) {
  EXPECT_FALSE(t.AltScreen()) << "the alternate screen was left";
  EXPECT_TRUE(t.CursorVisible()) << "the cursor is visible again";
  EXPECT_TRUE(t.ModesRestored()) << "the terminal modes are those found at start";
}

TEST(TerminalTest, FirstScreenHasTheBlockColoursCellByCell) {
  PtyTerminal t(SpawnOf(Numbered40()));
  ASSERT_TRUE(t.WaitForRow(1, "Test document"));
  EXPECT_TRUE(t.AltScreen());
  EXPECT_FALSE(t.CursorVisible());
  EXPECT_TRUE(RowLooks(t, 1, 1, 80, Look{kStatusFg, kStatusBg}));
  for (int row = 2; row <= 24; ++row) EXPECT_TRUE(RowLooks(t, row, 1, 80, Look{kBodyFg, kBodyBg}));
  EXPECT_TRUE(RowLooks(t, 25, 1, 80, Look{kStatusFg, kStatusBg}));
  std::printf("first screen: %zu bytes\n", t.BytesWritten());
}

// In the terminal's own 16 colours, and in the 256 colours, where each of the four colour
// changes of a scroll (the freed row's background, the new row's foreground, the status
// digit's two) costs five bytes more.
TEST(TerminalTest, OneLineScrollIsATerminalScrollAndOneNewRow) {
  const struct {
    const char* palette;
    size_t most;
    Look body;
  } cases[] = {{"terminal", 60, Look{kIndex16[0xB], kIndex16[1]}}, {"vga", 80, Look{kBodyFg, kBodyBg}}};
  for (const auto& c : cases) {
    Spawn s = SpawnOf(Numbered40());
    s.env["TAVRIN_PALETTE"] = c.palette;
    PtyTerminal t(s);
    ASSERT_TRUE(t.WaitForRow(25, " More..")) << c.palette;
    size_t mark = t.BytesWritten();
    t.Send(keys::kDown);
    ASSERT_TRUE(t.WaitForRow(24, "Line 24")) << c.palette;
    size_t cost = t.BytesWritten() - mark;
    std::printf("one-line scroll, palette %s: %zu bytes for a row of 7 characters\n", c.palette, cost);
    EXPECT_LT(cost, c.most) << c.palette << ": a repaint of the body would cost well over a thousand bytes";
    EXPECT_EQ(t.RowText(2).substr(0, 6), "Line 2") << c.palette;
    EXPECT_TRUE(RowLooks(t, 24, 1, 80, c.body)) << c.palette;
    // An Up brings the same page back with a scroll, not a repaint.
    mark = t.BytesWritten();
    t.Send(keys::kUp);
    ASSERT_TRUE(t.WaitForRow(2, "Line 1")) << c.palette;
    EXPECT_LT(t.BytesWritten() - mark, c.most) << c.palette;
  }
}

TEST(TerminalTest, EscRestoresTheTerminal) {
  PtyTerminal t(SpawnOf(Numbered40()));
  ASSERT_TRUE(t.WaitForRow(1, "Test document"));
  t.Send(keys::kEsc);
  EXPECT_EQ(t.WaitExit(), 0);
  ExpectRestored(t);
}

TEST(TerminalTest, RefusedParameterLeavesItsTwoLinesOnTheScreen) {
  Spawn s = SpawnOf(Numbered40());
  s.args = {"19"};
  PtyTerminal t(s);
  EXPECT_EQ(t.WaitExit(), 2);
  EXPECT_TRUE(SameScreen("\nValid colours 0..18\n", ScreenRows(t, 2)));
  ExpectRestored(t);
  EXPECT_EQ(t.Output().find("\x1b[?1049h"), std::string::npos) << "the alternate screen was never entered";
}

TEST(TerminalTest, CtrlCEndsAtOnceWithCaretCAndCode255) {
  PtyTerminal t(SpawnOf(Numbered40()));
  ASSERT_TRUE(t.WaitForRow(1, "Test document"));
  t.Send(keys::kCtrlC);
  EXPECT_EQ(t.WaitExit(), 255);
  ExpectRestored(t);
  EXPECT_NE(t.ScreenText().find("^C"), std::string::npos) << t.ScreenText();
}

// Every signal whose default ends the program, sent from outside: the terminal is restored
// (the alternate screen left, the cursor shown, the modes back, the title and the meta key's
// setting given back) and the program ends as the signal says. The program's own faults and
// aborts are among them, so that no failure ends it with the terminal raw.
struct SignalCase {
  const char* name;
  int number;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class SignalTest : public ::testing::TestWithParam<SignalCase> {};

TEST_P(SignalTest, RestoresTheTerminalAndEnds) {
  Spawn s = SpawnOf(Numbered40());
  s.rows = 24;  // the title bar's text in the terminal's title
  s.title = "the user's title";
  PtyTerminal t(s);
  ASSERT_TRUE(t.WaitForRow(24, " More.."));
  ASSERT_EQ(t.Title(), "Test document");
  t.Signal(GetParam().number);
  EXPECT_EQ(t.WaitExit(), 128 + GetParam().number);
  ExpectRestored(t);
  EXPECT_EQ(t.Title(), "the user's title");
  std::string out = t.Output();
  EXPECT_GT(out.rfind("\x1b[?1036r"), out.rfind("\x1b[?1036h")) << "the meta key's setting given back";
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalTest,
                         ::testing::Values(SignalCase{"Term", SIGTERM}, SignalCase{"HangUp", SIGHUP},
                                           SignalCase{"User1", SIGUSR1}, SignalCase{"User2", SIGUSR2},
                                           SignalCase{"Alarm", SIGALRM}, SignalCase{"VirtualAlarm", SIGVTALRM},
                                           SignalCase{"Profiling", SIGPROF}, SignalCase{"Io", SIGIO},
                                           SignalCase{"Power", SIGPWR}, SignalCase{"StackFault", SIGSTKFLT},
                                           SignalCase{"CpuLimit", SIGXCPU}, SignalCase{"RealTimeFirst", SIGRTMIN},
                                           SignalCase{"RealTimeLast", SIGRTMAX}, SignalCase{"Abort", SIGABRT},
                                           SignalCase{"Segfault", SIGSEGV}, SignalCase{"BusError", SIGBUS},
                                           SignalCase{"FloatingPoint", SIGFPE}, SignalCase{"Illegal", SIGILL},
                                           SignalCase{"Trap", SIGTRAP}, SignalCase{"BadCall", SIGSYS}),
                         [](const ::testing::TestParamInfo<SignalCase>& info) { return info.param.name; });

// Memory that cannot be had ends the program with the terminal restored and a message: a
// terminal that says it is 10000 x 10000 cells asks for frames of some hundred megabytes,
// which a limit of 100 MB of address space refuses.
TEST(TerminalTest, AFailedAllocationRestoresTheTerminal) {
  Spawn s = SpawnOf("/bin/sh");
  s.args = {"-c", "ulimit -v 100000 && exec " + Numbered40()};
  PtyTerminal t(s);
  ASSERT_TRUE(t.WaitForRow(1, "Test document"));
  t.AnnounceSize(10000, 10000);
  EXPECT_EQ(t.WaitExit(), 128 + SIGABRT);
  ExpectRestored(t);
  EXPECT_NE(t.ScreenText().find(": not enough memory"), std::string::npos) << t.ScreenText();
}

TEST(TerminalTest, TooSmallShowsTheNoticeAndResizingBackRepaints) {
  PtyTerminal t(SpawnOf(Numbered40()));
  ASSERT_TRUE(t.WaitForRow(1, "Test document"));
  t.Resize(20, 60);
  ASSERT_TRUE(t.WaitForRow(1, "This reader needs a terminal of 80 x 24"));
  for (int row = 3; row <= 20; ++row) EXPECT_EQ(t.RowText(row), std::string(60, ' ')) << "row " << row;
  // 30 x 100: the screen from row 3 and column 11, black around it.
  t.Resize(30, 100);
  ASSERT_TRUE(t.WaitUntil([&] { return t.RowText(3).substr(10, 13) == "Test document"; })) << t.ScreenText();
  EXPECT_TRUE(RowLooks(t, 26, 11, 90, Look{kBodyFg, kBodyBg}));
  const Look black{kDefaultColor, kIndex256[0]};
  EXPECT_TRUE(RowLooks(t, 3, 91, 100, black, false)) << "black around the screen";
  EXPECT_TRUE(RowLooks(t, 3, 1, 10, black, false));
  EXPECT_TRUE(RowLooks(t, 1, 1, 100, black, false));
  EXPECT_TRUE(RowLooks(t, 28, 1, 100, black, false));
  EXPECT_TRUE(RowLooks(t, 30, 1, 100, black, false));
  EXPECT_EQ(t.RowText(27).substr(10, 7), " More..");
  t.Send(keys::kDown);
  ASSERT_TRUE(t.WaitUntil([&] { return t.RowText(26).substr(10, 7) == "Line 24"; })) << t.ScreenText();
  EXPECT_TRUE(RowLooks(t, 26, 91, 100, black, false)) << "a scroll keeps the border black";
  EXPECT_TRUE(RowLooks(t, 26, 1, 10, black, false));
  EXPECT_TRUE(RowLooks(t, 26, 11, 90, Look{kBodyFg, kBodyBg}));
}

TEST(TerminalTest, CtrlZLeavesTheScreenAndResumeRepaints) {
  PtyTerminal t(SpawnOf(Numbered40()));
  ASSERT_TRUE(t.WaitForRow(1, "Test document"));
  size_t mark = t.BytesWritten();
  // Started in a session of its own, the reader's stop is discarded by the system, as for any
  // orphaned process group: it leaves the screen and comes straight back.
  t.Send(keys::kCtrlZ);
  t.WaitUntil([&] {
    return t.OutputSince(mark).find("\x1b[?1049h") != std::string::npos && t.RowText(24).rfind("Line 23", 0) == 0;
  });
  std::string out = t.OutputSince(mark);
  size_t left = out.find("\x1b[?1049l"), back = out.find("\x1b[?1049h");
  EXPECT_NE(left, std::string::npos);
  EXPECT_NE(back, std::string::npos);
  EXPECT_LT(left, back);
  EXPECT_TRUE(t.AltScreen());
  EXPECT_EQ(t.RowText(1).substr(0, 13), "Test document");
  EXPECT_EQ(t.RowText(24).substr(0, 7), "Line 23");
  t.Send(keys::kEsc);
  EXPECT_EQ(t.WaitExit(), 0);
  ExpectRestored(t);
}

// Terminal types and settings: how the status line (8Ah) and the body (1Bh) look.
struct TermCase {
  const char* name;
  const char* term;
  const char* env;  // NAME=VALUE settings separated by blanks, or empty
  Look status, body;
  int altScreen;             // 1 or 0; -1: not checked (the emulator does not report mode 47)
  bool ownTerminfo = false;  // the type is one of testterm::DirectColourTerminfo's
};

void PrintTo(const TermCase& c, std::ostream* os) { *os << c.name; }

class TermTypeTest : public ::testing::TestWithParam<TermCase> {};

TEST_P(TermTypeTest, ColoursAndScrollAsTheTerminalAllows) {
  const TermCase& c = GetParam();
  Spawn s = SpawnOf(Numbered40(), c.term);
  std::istringstream settings(c.env);
  for (std::string env; settings >> env;) s.env[env.substr(0, env.find('='))] = env.substr(env.find('=') + 1);
  if (c.ownTerminfo) s.env["TERMINFO"] = testterm::DirectColourTerminfo();
  PtyTerminal t(s);
  ASSERT_TRUE(t.WaitForRow(1, "Test document"));
  if (c.altScreen >= 0) {
    EXPECT_EQ(t.AltScreen(), c.altScreen == 1);
  }
  EXPECT_TRUE(RowLooks(t, 1, 1, 80, c.status));
  EXPECT_TRUE(RowLooks(t, 12, 1, 80, c.body));
  t.Send(keys::kDown);
  ASSERT_TRUE(t.WaitForRow(24, "Line 24"));
  EXPECT_EQ(t.RowText(2).substr(0, 6), "Line 2");
  EXPECT_TRUE(RowLooks(t, 24, 1, 80, c.body)) << "the freed row has the body colours";
  EXPECT_TRUE(RowLooks(t, 25, 1, 80, c.status));
  t.Send(keys::kEsc);
  EXPECT_EQ(t.WaitExit(), 0);
  EXPECT_TRUE(t.ModesRestored());
  EXPECT_TRUE(t.CursorVisible());
  EXPECT_FALSE(t.AltScreen());
}

// The status rows (8Ah) on 8 colours: bold green in reverse video on black.
const Look kReverseStatus8{2, 0, true, false, false, true};

// Monochrome scheme 0: body 07h plain, status 70h reverse.
const Look kMonoBody{kDefaultColor, kDefaultColor};
const Look kMonoStatus{kDefaultColor, kDefaultColor, false, false, false, true};

INSTANTIATE_TEST_SUITE_P(
    Types, TermTypeTest,
    ::testing::Values(
        TermCase{"Xterm256", "xterm-256color", "", Look{kStatusFg, kStatusBg}, Look{kBodyFg, kBodyBg}, 1},
        // 8 colours: bright foreground bold, bright background its dark twin; dark grey's twin
        // is the border's black, so the status rows show in reverse video
        TermCase{"Xterm8", "xterm", "", kReverseStatus8, Look{6, 4, true}, 1},
        // a stock xterm (TERM=xterm) and the VTE and Konsole terminals say in the environment
        // that they show 24-bit colours; inside tmux or screen those variables are the outer
        // terminal's, and an old VTE has 256 colours at most
        TermCase{"StockXterm", "xterm", "XTERM_VERSION=XTerm(379)", Look{RgbColor(0xA), RgbColor(8)},
                 Look{RgbColor(0xB), RgbColor(1)}, 1},
        TermCase{"Vte", "xterm-256color", "VTE_VERSION=7200", Look{RgbColor(0xA), RgbColor(8)},
                 Look{RgbColor(0xB), RgbColor(1)}, 1},
        TermCase{"OldVte", "xterm", "VTE_VERSION=3405", kReverseStatus8, Look{6, 4, true}, 1},
        TermCase{"Konsole", "xterm-256color", "KONSOLE_VERSION=220401", Look{RgbColor(0xA), RgbColor(8)},
                 Look{RgbColor(0xB), RgbColor(1)}, 1},
        TermCase{"XtermVersionInsideScreen", "screen", "XTERM_VERSION=XTerm(379) STY=1.pts-0.host", kReverseStatus8,
                 Look{6, 4, true}, 1},
        TermCase{"StockXtermTerminalPalette", "xterm", "XTERM_VERSION=XTerm(379) TAVRIN_PALETTE=terminal",
                 kReverseStatus8, Look{6, 4, true}, 1},
        // the terminal's own 16 colours, by their indexes
        TermCase{"Xterm256TerminalPalette", "xterm-256color", "TAVRIN_PALETTE=terminal",
                 Look{kIndex16[0xA], kIndex16[8]}, Look{kIndex16[0xB], kIndex16[1]}, 1},
        // 24-bit colour where the environment or the entry says so, also beside an
        // entry of 8 colours: all 16 show, none as bold
        TermCase{"TrueColour", "xterm-256color", "COLORTERM=truecolor", Look{RgbColor(0xA), RgbColor(8)},
                 Look{RgbColor(0xB), RgbColor(1)}, 1},
        TermCase{"TwentyFourBit", "xterm", "COLORTERM=24bit", Look{RgbColor(0xA), RgbColor(8)},
                 Look{RgbColor(0xB), RgbColor(1)}, 1},
        TermCase{"RgbEntry", "tavrin-rgb", "", Look{RgbColor(0xA), RgbColor(8)}, Look{RgbColor(0xB), RgbColor(1)}, 1,
                 true},
        TermCase{"TcEntry", "tavrin-tc", "", Look{RgbColor(0xA), RgbColor(8)}, Look{RgbColor(0xB), RgbColor(1)}, 1,
                 true},
        TermCase{"TruecolourTerminalPalette", "xterm-256color", "COLORTERM=truecolor TAVRIN_PALETTE=terminal",
                 Look{kIndex16[0xA], kIndex16[8]}, Look{kIndex16[0xB], kIndex16[1]}, 1},
        // no background colour erase: the freed row is painted
        TermCase{"TmuxNoBce", "tmux-256color", "", Look{kStatusFg, kStatusBg}, Look{kBodyFg, kBodyBg}, 1},
        // the Linux console: 8 colours, no alternate screen
        TermCase{"Linux", "linux", "", kReverseStatus8, Look{6, 4, true}, 0},
        TermCase{"NoColor", "xterm-256color", "NO_COLOR=1", kMonoStatus, kMonoBody, 1},
        TermCase{"MonoTerminal", "xterm-mono", "", kMonoStatus, kMonoBody, -1},
        TermCase{"Cga", "xterm-256color", "TAVRIN_ADAPTER=cga", Look{kStatusFg, kStatusBg}, Look{kBodyFg, kBodyBg}, 1},
        TermCase{"MdaOnColour", "xterm-256color", "TAVRIN_ADAPTER=mda", kMonoStatus, kMonoBody, 1}),
    [](const ::testing::TestParamInfo<TermCase>& info) { return info.param.name; });

// Without bce an erase gives the default background, so the body's blanks are written; where
// the entry has rep (ansi: 8 colours, no bce) a run of them goes as one blank repeated, which
// the terminal shows in the attributes in force, the freed row of a scroll too.
TEST(TerminalTest, WithoutBceRunsOfBlanksAreRepeatedInTheirColours) {
  PtyTerminal t(SpawnOf(Numbered40(), "ansi"));
  ASSERT_TRUE(t.WaitForRow(1, "Test document"));
  const Look body{6, 4, true};
  EXPECT_TRUE(RowLooks(t, 1, 1, 80, kReverseStatus8));
  for (int row = 2; row <= 24; ++row) EXPECT_TRUE(RowLooks(t, row, 1, 80, body)) << "row " << row;
  EXPECT_TRUE(RowLooks(t, 25, 1, 79, kReverseStatus8)) << "the bottom right cell is left alone on ansi";
  std::string bytes;
  for (const Chunk& c : t.Chunks()) bytes += c.bytes;
  EXPECT_NE(bytes.find("Line 1 \x1b[73b"), std::string::npos) << "a row's blanks after its text as one repeat";
  EXPECT_EQ(bytes.find(std::string(10, ' ')), std::string::npos) << "no run of blanks written out";
  t.Send(keys::kDown);
  ASSERT_TRUE(t.WaitForRow(24, "Line 24"));
  EXPECT_TRUE(RowLooks(t, 24, 1, 80, body)) << "the freed row has the body colours";
  EXPECT_EQ(t.RowText(2).substr(0, 6), "Line 2");
  t.Send(keys::kEsc);
  EXPECT_EQ(t.WaitExit(), 0);
  EXPECT_TRUE(t.ModesRestored());
}

// What the terminal shows, cell for cell: each cell's text, colours and attributes.
std::string Cells(const PtyTerminal& t) {
  std::string out;
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) {
      ScreenCell c = t.CellAt(row, column);
      out += c.text + "/" + std::to_string(c.fg) + "/" + std::to_string(c.bg) + "/" + char('0' + c.bold) +
             char('0' + c.underline) + char('0' + c.blink) + char('0' + c.reverse) + "|";
    }
  return out;
}

// Blanks repeated by rep show the same screens as blanks written out, in fewer bytes.
TEST(TerminalTest, RepeatedBlanksShowTheScreensOfWrittenOnes) {
  std::string reader = ReaderWith("numbered200", Document{NumberedDocument(200)});
  struct Pair {
    const char* with;
    const char* without;
  };
  for (Pair p : {Pair{"tavrin-ansi-rep", "tavrin-ansi-norep"}, Pair{"tavrin-tmux-rep", "tavrin-tmux-norep"}}) {
    std::vector<std::string> screens[2];
    size_t bytes[2] = {};
    for (int i = 0; i < 2; ++i) {
      Spawn s = SpawnOf(reader, i == 0 ? p.with : p.without);
      s.env["TERMINFO"] = testterm::RepeatTerminfo();
      PtyTerminal t(s);
      ASSERT_TRUE(t.WaitForRow(1, "Test document")) << p.with;
      t.Settle();
      screens[i].push_back(Cells(t));
      for (const std::string& key : {keys::kDown, keys::kPgDn, keys::kEnd, keys::kUp, keys::kPgUp, keys::kHome}) {
        t.Send(key);
        t.Settle();
        screens[i].push_back(Cells(t));
      }
      bytes[i] = t.BytesWritten();
      t.Send(keys::kEsc);
      EXPECT_EQ(t.WaitExit(), 0);
    }
    ASSERT_EQ(screens[0].size(), screens[1].size());
    for (size_t k = 0; k < screens[0].size(); ++k)
      EXPECT_EQ(screens[0][k], screens[1][k]) << p.with << ", screen " << k;
    EXPECT_LT(bytes[0] * 4, bytes[1] * 3) << p.with << ": " << bytes[0] << " bytes against " << bytes[1];
  }
}

TEST(TerminalTest, RewrittenBlockShowsItsHeaderAndColours) {
  Document doc{NumberedDocument(30, "A rewritten header")};
  doc.normal = 0x1E;  // yellow on blue
  doc.status = 0x4F;  // bright white on red
  PtyTerminal t(SpawnOf(ReaderWith("rewritten", doc)));
  ASSERT_TRUE(t.WaitForRow(1, "A rewritten header"));
  EXPECT_TRUE(RowLooks(t, 1, 1, 80, Look{kIndex256[0xF], kIndex256[4]}));
  EXPECT_TRUE(RowLooks(t, 2, 1, 80, Look{kIndex256[0xE], kIndex256[1]}));
}

TEST(TerminalTest, ControlBytesInTheDocumentChangeNothingButTheirCells) {
  std::string text = "#Control\r\x1b[2J\x1b]0;x\x07 after\rLine 2\r";
  PtyTerminal t(SpawnOf(ReaderWith("controls", Document{text})));
  ASSERT_TRUE(t.WaitForRow(1, "Control"));
  EXPECT_EQ(t.Bells(), 0) << "a bell in the document is a glyph, not a bell";
  EXPECT_EQ(t.RowText(2).substr(0, 22), "\u2190[2J\u2190]0;x\u2022 after");
  EXPECT_EQ(t.RowText(3).substr(0, 6), "Line 2");
  EXPECT_TRUE(RowLooks(t, 1, 1, 80, Look{kStatusFg, kStatusBg}));
  for (const Chunk& c : t.Chunks()) EXPECT_EQ(c.bytes.find("\x1b]"), std::string::npos) << "no OSC sequence sent";
}

// Output of a shell command line, with its exit status.
std::string ReadCommand(const std::string& command, int& status) {
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  if (pipe == nullptr) return out;
  char buffer[256];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  status = pclose(pipe);
  return out;
}

// Code page 437 in the locale's character set, with a stand-in for what the set lacks: the
// bytes 9Bh, 9Dh and 9Ch (the glyphs cent, yen, pound) never go out as 8-bit CSI, OSC, ST.
TEST(TerminalTest, PlainTextIsInTheLocalesEncoding) {
  std::string path = ReaderWith("plain437", Document{"#T\rcaf\x82 \xb0 \x9f \x9b\x9d\x9c\r"});
  const std::pair<const char*, std::string> cases[] = {
      {"C.UTF-8", "caf\u00e9 \u2591 \u0192 \u00a2\u00a5\u00a3\n"},
      {"C", "cafe # f cYL\n"},
      {"de_DE.ISO-8859-1", "caf\xe9 # f \xa2\xa5\xa3\n"},
      {"en_US.CP1252", "caf\xe9 # f \xa2\xa5\xa3\n"},  // its 83h for the florin is a C1 byte elsewhere
  };
  for (const auto& [locale, expected] : cases) {
    int status = -1;
    EXPECT_EQ(ReadCommand(std::string("env LC_ALL=") + locale + " " + path, status), expected) << locale;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << locale;
  }
}

// The standard output on a pipe whose reader has gone, as `reader | head` leaves it: the exit
// status and what went to the standard error.
int RunIntoClosedPipe(const std::string& program, std::string& err) {
  int out[2];
  if (pipe(out) != 0) return -1;
  close(out[0]);
  scratch::ScratchDirectory dir(scratch::ScratchDirectory::Entry::StayOutside);
  std::string errFile = dir.path() + "/err";
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    int fd = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, STDERR_FILENO);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  int status = -1;
  waitpid(pid, &status, 0);
  err = ReadText(errFile);
  return status;
}

TEST(TerminalTest, PlainTextThatCannotBeWrittenIsReported) {
  std::string path = ReaderWith("unwritten", Document{NumberedDocument(3)});
  const std::pair<const char*, const char*> cases[] = {{">/dev/full", "No space left on device"},
                                                       {">&-", "Bad file descriptor"},
                                                       {"--help >/dev/full", "No space left on device"},
                                                       {"--version >&-", "Bad file descriptor"}};
  for (const auto& [out, reason] : cases) {
    int status = -1;
    std::string err = ReadCommand("{ " + path + " " + out + "; } 2>&1", status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << out;
    EXPECT_EQ(err, "tavrin-e2e-" + std::to_string(getpid()) +
                       "-unwritten: cannot write the standard output: " + reason + "\n")
        << out;
  }
  std::string err;
  int status = RunIntoClosedPipe(path, err);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a closed pipe ends quietly";
  EXPECT_EQ(err, "");
}

// A disk that fills up part of the way: an 8 KiB file system of its own (a tmpfs in a mount
// namespace of the test's own, where this machine lets root make one).
TEST(TerminalTest, PlainTextOnAFullDiskIsReported) {
  std::string path = ReaderWith("fulldisk", Document{NumberedDocument(1500)});
  std::string dir = ::testing::TempDir() + "tavrin-full-disk-" + std::to_string(getpid());
  mkdir(dir.c_str(), 0755);
  std::string script = "mount -t tmpfs -o size=8k tmpfs " + dir + " || exit; " + path + " >" + dir +
                       "/doc.txt; echo \"exit $?\"; wc -c <" + dir + "/doc.txt";
  int status = -1;
  std::string out = ReadCommand("unshare -m sh -c '" + script + "' 2>&1", status);
  rmdir(dir.c_str());
  if (out.find("exit ") == std::string::npos) GTEST_SKIP() << "no tmpfs can be mounted here: " << out;
  EXPECT_NE(out.find("fulldisk: cannot write the standard output: No space left on device\n"), std::string::npos)
      << out;
  EXPECT_NE(out.find("exit 1\n8192\n"), std::string::npos) << out;
}

TEST(TerminalTest, PlainTextWhenTheOutputIsNotATerminal) {
  std::string path = ReaderWith("plain", Document{NumberedDocument(3)});
  int status = -1;
  std::string out = ReadCommand(path + " 2>&1", status);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_NE(out.find("Line 1"), std::string::npos) << out;
  EXPECT_NE(out.find("Line 3"), std::string::npos) << out;
  EXPECT_EQ(out.find('\x1b'), std::string::npos) << "no terminal control in plain output";
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

TEST(TerminalTest, ALostTerminalEndsTheProgram) {
  PtyTerminal t(SpawnOf(ReaderWith("numbered40", Document{NumberedDocument(40)})));
  ASSERT_TRUE(t.WaitForRow(1, "Test document"));
  t.HangUp();
  EXPECT_EQ(t.WaitExit(), 128 + SIGHUP);
}

TEST(TerminalTest, RefusedParameterWithPlainOutputGoesToTheErrorStream) {
  std::string path = ReaderWith("plain", Document{NumberedDocument(3)});
  int status = -1;
  std::string out = ReadCommand(path + " 19 2>&1 >/dev/null", status);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
  EXPECT_NE(out.find("Valid colours 0..18"), std::string::npos) << out;
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// The Linux console has no alternate screen: the final picture stays, as on the PC.
TEST(TerminalTest, WithoutAlternateScreenEscLeavesABlankScreenWithTheCursorHome) {
  PtyTerminal t(SpawnOf(ReaderWith("numbered40", Document{NumberedDocument(40)}), "linux"));
  ASSERT_TRUE(t.WaitForRow(1, "Test document"));
  t.Send(keys::kEsc);
  EXPECT_EQ(t.WaitExit(), 0);
  EXPECT_TRUE(SameScreen(std::string(25, '\n'), t.ScreenText()));
  int row, column;
  t.CursorPosition(row, column);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(column, 1);
  EXPECT_TRUE(t.CursorVisible());
  EXPECT_TRUE(t.ModesRestored());
}

TEST(TerminalTest, WithoutAlternateScreenCtrlCWritesCaretCOnALineOfItsOwn) {
  PtyTerminal t(SpawnOf(ReaderWith("numbered40", Document{NumberedDocument(40)}), "linux"));
  ASSERT_TRUE(t.WaitForRow(1, "Test document"));
  t.Send(keys::kCtrlC);
  EXPECT_EQ(t.WaitExit(), 255);
  EXPECT_NE(t.ScreenText().find("\n^C\n"), std::string::npos) << t.ScreenText();
  EXPECT_TRUE(t.ModesRestored());
}

// Ended by a signal, the reader leaves its final picture with the cursor at the start of the
// line below it, where the shell's "Terminated" and its prompt then go.
class SignalLineTest : public ::testing::TestWithParam<int> {};

TEST_P(SignalLineTest, WithoutAlternateScreenLeavesTheCursorOnALineOfItsOwn) {
  PtyTerminal t(SpawnOf(ReaderWith("numbered40", Document{NumberedDocument(40)}), "linux"));
  ASSERT_TRUE(t.WaitForRow(25, " More.."));
  t.Signal(GetParam());
  EXPECT_EQ(t.WaitExit(), 128 + GetParam());
  int row, column;
  t.CursorPosition(row, column);
  EXPECT_EQ(column, 1) << "row " << row << ": " << t.ScreenText();
  EXPECT_EQ(t.RowText(row), std::string(80, ' ')) << "the cursor's row is blank";
  EXPECT_NE(t.ScreenText().find(" More.."), std::string::npos) << "the final picture stays";
  EXPECT_TRUE(t.CursorVisible());
  EXPECT_TRUE(t.ModesRestored());
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalLineTest, ::testing::Values(SIGTERM, SIGHUP, SIGUSR1, SIGALRM),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return info.param == SIGTERM   ? "Term"
                                  : info.param == SIGHUP  ? "HangUp"
                                  : info.param == SIGUSR1 ? "User1"
                                                          : "Alarm";
                         });

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

TEST(TerminalTest, KeysTypedAheadSkipFrames) {
  PtyTerminal t(SpawnOf(ReaderWith("numbered40", Document{NumberedDocument(40)})));
  ASSERT_TRUE(t.WaitForRow(25, " More.."));
  size_t mark = t.BytesWritten();
  std::string downs;
  for (int i = 0; i < 12; ++i) downs += keys::kDown;
  t.Send(downs);  // one burst, as a held key repeats faster than frames
  ASSERT_TRUE(t.WaitForRow(24, "Line 35"));
  size_t cost = t.BytesWritten() - mark;
  std::printf("12 lines down typed ahead: %zu bytes\n", cost);
  EXPECT_LT(cost, 12u * 44u) << "less than twelve frames of one scroll each";
  EXPECT_EQ(t.RowText(2).substr(0, 7), "Line 13");
}

}  // namespace
}  // namespace e2e
