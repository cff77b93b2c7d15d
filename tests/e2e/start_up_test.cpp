// How a reader starts on the terminal types people have: a type without a terminfo entry is
// driven by the built-in xterm description; TERM unset, dumb, or a type that cannot address
// the cursor gets plain text; a bad TAVRIN_ADAPTER is refused before anything is drawn;
// messages name the program as started; --help and --version answer on standard output.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <regex>

#include "tests/e2e/reader_fixture.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/test_terminfo.h"

namespace e2e {
namespace {

// The block's body 1Bh and status 8Ah on a terminal of 16 colours (the built-in description).
constexpr int kBodyFg = kIndex16[0xB], kBodyBg = kIndex16[1], kStatusFg = kIndex16[0xA], kStatusBg = kIndex16[8];
const std::string kVersionLine = std::string("Tavrin ") + TAVRIN_VERSION + " reader";

std::string Numbered40() { return ReaderWith("start40", Document{NumberedDocument(40)}); }

std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Output of a shell command line (standard output only) and its exit code.
std::string RunShell(const std::string& command, int& exitCode) {
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  exitCode = -1;
  if (pipe == nullptr) return out;
  char buffer[512];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  int status = pclose(pipe);
  if (WIFEXITED(status)) exitCode = WEXITSTATUS(status);
  return out;
}

TEST(StartUpTest, ATypeWithoutAnEntryIsDrivenAsAnXtermWithoutAMessage) {
  PtyTerminal t(SpawnOf(Numbered40(), "no-such-terminal-type"));
  ASSERT_TRUE(t.WaitForRow(25, " More.."));
  EXPECT_EQ(t.RowText(1).substr(0, 13), "Test document") << "the screen comes first, no message";
  EXPECT_TRUE(t.AltScreen());
  EXPECT_TRUE(RowLooks(t, 1, 1, 80, Look{kStatusFg, kStatusBg})) << "16 colours";
  EXPECT_TRUE(RowLooks(t, 12, 1, 80, Look{kBodyFg, kBodyBg}));
  size_t mark = t.BytesWritten();
  t.Send(keys::kDown);
  ASSERT_TRUE(t.WaitForRow(24, "Line 24"));
  EXPECT_LT(t.BytesWritten() - mark, 60u) << "a terminal scroll in a scroll region";
  EXPECT_TRUE(RowLooks(t, 24, 1, 80, Look{kBodyFg, kBodyBg}));
  t.Send(keys::kPgDn);
  ASSERT_TRUE(t.WaitForRow(24, "Line 40"));
  t.Send("\x1b[1;5H");  // Ctrl-Home in xterm's modifier form
  ASSERT_TRUE(t.WaitForRow(2, "Line 1"));
  t.Send(keys::kEsc);
  EXPECT_EQ(t.WaitExit(), 0);
  EXPECT_FALSE(t.AltScreen());
  EXPECT_TRUE(t.CursorVisible());
  EXPECT_TRUE(t.ModesRestored());
}

// Where the screen cannot be drawn, the document goes out as plain text, as to a pipe.
struct PlainCase {
  const char* name;
  const char* term;  // nullptr: TERM unset
  bool ownTerminfo;
};

void PrintTo(const PlainCase& c, std::ostream* os) { *os << c.name; }

class PlainTerminalTest : public ::testing::TestWithParam<PlainCase> {};

TEST_P(PlainTerminalTest, WritesTheDocumentAsPlainTextAndEndsWithZero) {
  const PlainCase& c = GetParam();
  Spawn s = SpawnOf(ReaderWith("plain10", Document{NumberedDocument(10)}));
  s.env.erase("TERM");
  if (c.term != nullptr) s.env["TERM"] = c.term;
  if (c.ownTerminfo) s.env["TERMINFO"] = testterm::NoCursorTerminfo();
  PtyTerminal t(s);
  EXPECT_EQ(t.WaitExit(), 0);
  std::string lines;
  for (int i = 1; i <= 10; ++i) lines += "Line " + std::to_string(i) + "\n";
  EXPECT_TRUE(SameScreen(lines, ScreenRows(t, 10)));
  EXPECT_EQ(t.Output().find('\x1b'), std::string::npos) << "no terminal control at all";
  EXPECT_TRUE(t.ModesRestored());
}

INSTANTIATE_TEST_SUITE_P(Types, PlainTerminalTest,
                         ::testing::Values(PlainCase{"Dumb", "dumb", false}, PlainCase{"Unset", nullptr, false},
                                           PlainCase{"Empty", "", false},
                                           PlainCase{"NoCursorAddressing", "nocursor", true}),
                         [](const ::testing::TestParamInfo<PlainCase>& info) { return info.param.name; });

TEST(StartUpTest, ABadAdapterIsRefusedByNameBeforeAnythingIsDrawn) {
  std::string program = Numbered40();
  Spawn s = SpawnOf(program);
  s.env["TAVRIN_ADAPTER"] = "xga";
  PtyTerminal t(s);
  EXPECT_EQ(t.WaitExit(), 2);
  EXPECT_EQ(t.RowText(1).rfind(BaseName(program) + ": TAVRIN_ADAPTER=xga", 0), 0u) << t.ScreenText();
  std::string rows;  // the message as one text, however it wraps
  for (int row = 1; row <= t.Rows(); ++row) rows += t.RowText(row);
  EXPECT_NE(rows.find("use mda, cga, ega or vga"), std::string::npos) << t.ScreenText();
  EXPECT_EQ(t.Output().find('\x1b'), std::string::npos) << "nothing drawn";
  EXPECT_TRUE(t.ModesRestored());
}

// A broken entry is no end: one with a string parameter in setaf is set aside for the built-in
// description, saying so in one line before the screen is taken; one whose arithmetic would trap
// is filled in safely. Either way the reader works and ends as it should.
TEST(StartUpTest, ABrokenTerminfoEntryGivesAWorkingReader) {
  struct Case {
    const char* term;
    bool named;
  } cases[] = {{"tavrin-strparam", true}, {"tavrin-intmin", false}};
  std::string program = Numbered40();
  for (const Case& c : cases) {
    Spawn s = SpawnOf(program, c.term);
    s.env["TERMINFO"] = testterm::BrokenTerminfo();
    PtyTerminal t(s);
    ASSERT_TRUE(t.WaitForRow(25, " More..")) << c.term << "\n" << t.ScreenText();
    EXPECT_EQ(t.RowText(2).substr(0, 6), "Line 1") << c.term;
    t.Send(keys::kPgDn);
    ASSERT_TRUE(t.WaitForRow(24, "Line 40")) << c.term;
    t.Send(keys::kEsc);
    EXPECT_EQ(t.WaitExit(), 0) << c.term;
    EXPECT_TRUE(t.ModesRestored()) << c.term;
    std::string rows;
    for (int row = 1; row <= t.Rows(); ++row) rows += t.RowText(row);
    std::string message = BaseName(program) + ": the terminfo entry of " + c.term +
                          " cannot be used (setaf: it takes a string parameter); xterm's strings are used";
    if (c.named)
      EXPECT_EQ(rows.rfind(message, 0), 0u) << t.ScreenText();
    else
      EXPECT_EQ(rows.find("terminfo"), std::string::npos) << t.ScreenText();
  }
}

TEST(StartUpTest, ABadAdapterIsRefusedWithPlainOutputToo) {
  std::string program = Numbered40();
  int code = -1;
  std::string out = RunShell("env TAVRIN_ADAPTER=hercules " + program + " 2>&1 >/dev/null", code);
  EXPECT_EQ(code, 2);
  EXPECT_EQ(out.rfind(BaseName(program) + ": TAVRIN_ADAPTER=hercules", 0), 0u) << out;
}

TEST(StartUpTest, ABadPaletteIsRefusedByNameBeforeAnythingIsDrawn) {
  std::string program = Numbered40();
  Spawn s = SpawnOf(program);
  s.env["TAVRIN_PALETTE"] = "ega";
  PtyTerminal t(s);
  EXPECT_EQ(t.WaitExit(), 2);
  std::string rows;
  for (int row = 1; row <= t.Rows(); ++row) rows += t.RowText(row);
  EXPECT_EQ(rows.rfind(BaseName(program) + ": TAVRIN_PALETTE=ega is not a palette: use vga or terminal", 0), 0u)
      << t.ScreenText();
  EXPECT_EQ(t.Output().find('\x1b'), std::string::npos) << "nothing drawn";
  EXPECT_TRUE(t.ModesRestored());
  int code = -1;
  std::string out = RunShell("env TAVRIN_PALETTE=ega " + program + " 2>&1 >/dev/null", code);
  EXPECT_EQ(code, 2) << "with plain output too";
}

// Messages begin with the name the program was started by, whatever its file is called.
TEST(StartUpTest, MessagesNameTheProgramAsStarted) {
  scratch::ScratchDirectory folder(scratch::ScratchDirectory::Entry::StayOutside);
  const std::string& dir = folder.path();
  ASSERT_EQ(std::system(("cp " + Numbered40() + " " + dir + "/guide").c_str()), 0);
  int code = -1;
  std::string out = RunShell("cd " + dir + " && TAVRIN_ADAPTER=no ./guide 2>&1 >/dev/null", code);
  EXPECT_EQ(code, 2);
  EXPECT_EQ(out.rfind("guide: ", 0), 0u) << out;
}

// A setting's value and the program's name reach the messages as the generator shows such
// characters (U+001B, \xHH for a byte that is not UTF-8), never as the controls they hold.
TEST(StartUpTest, MessagesShowControlsOfSettingsAndTheNameAsText) {
  std::string program = Numbered40();
  Spawn s = SpawnOf(program);
  s.env["TAVRIN_ADAPTER"] = "\x1b]2;PWNED\x07\xff";
  PtyTerminal t(s);
  EXPECT_EQ(t.WaitExit(), 2);
  EXPECT_EQ(t.Output().find('\x1b'), std::string::npos) << "no control reaches the terminal";
  EXPECT_EQ(t.Output().find('\x07'), std::string::npos);
  EXPECT_EQ(t.Title(), "");
  std::string rows;
  for (int row = 1; row <= t.Rows(); ++row) rows += t.RowText(row);
  EXPECT_NE(rows.find("TAVRIN_ADAPTER=U+001B]2;PWNEDU+0007\\xFF is not an adapter"), std::string::npos) << rows;

  int code = -1;
  std::string out =
      RunShell("env TAVRIN_ADAPTER=no LC_ALL=C.UTF-8 bash -c 'exec -a \"$(printf \"gu\\033]2;X\\007ide\")\" " +
                   program + "' 2>&1 >/dev/null",
               code);
  EXPECT_EQ(code, 2);
  EXPECT_EQ(out.rfind("guU+001B]2;XU+0007ide: TAVRIN_ADAPTER=no", 0), 0u) << out;
  out = RunShell("bash -c 'exec -a \"$(printf \"gu\\033]2;X\\007ide\")\" " + program + " --help'", code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(out.rfind("usage: guU+001B]2;XU+0007ide ", 0), 0u) << out;
}

// --help and --version answer on the standard output, to a terminal as to a pipe.
struct AnswerCase {
  const char* name;
  const char* parameter;
  std::vector<std::string> mentions;
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class AnswerTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(AnswerTest, OnTheTerminal) {
  const AnswerCase& c = GetParam();
  Spawn s = SpawnOf(Numbered40());
  s.args = {c.parameter};
  s.rows = 60;  // the whole help text
  PtyTerminal t(s);
  EXPECT_EQ(t.WaitExit(), 0);
  std::string screen = t.ScreenText();
  for (const std::string& m : c.mentions) EXPECT_NE(screen.find(m), std::string::npos) << m << " in\n" << screen;
  EXPECT_EQ(t.Output().find('\x1b'), std::string::npos) << "the screen is not taken";
  EXPECT_TRUE(t.ModesRestored());
}

TEST_P(AnswerTest, ToAPipe) {
  const AnswerCase& c = GetParam();
  int code = -1;
  std::string out = RunShell(Numbered40() + " " + c.parameter + " 2>/dev/null", code);
  EXPECT_EQ(code, 0);
  for (const std::string& m : c.mentions) EXPECT_NE(out.find(m), std::string::npos) << m << " in\n" << out;
  EXPECT_EQ(out.find("Line 1"), std::string::npos) << "not the document";
}

INSTANTIATE_TEST_SUITE_P(Parameters, AnswerTest,
                         ::testing::Values(AnswerCase{"Help",
                                                      "--help",
                                                      {"0 to 18", "PgDn", "Esc", "F1", "TAVRIN_LPT1", "TAVRIN_ADAPTER",
                                                       "NO_COLOR", "not a terminal", "plain text"}},
                                           AnswerCase{"ShortHelp", "-h", {"0 to 18", "PgDn", "Esc", "TAVRIN_LPT1"}},
                                           AnswerCase{
                                               "Version", "--version", {kVersionLine, "Document: Test document"}}),
                         [](const ::testing::TestParamInfo<AnswerCase>& info) { return info.param.name; });

TEST(StartUpTest, HelpNamesTheProgramAsStarted) {
  std::string program = Numbered40();
  int code = -1;
  std::string out = RunShell(program + " --help", code);
  EXPECT_EQ(out.rfind("usage: " + BaseName(program) + " ", 0), 0u) << out;
}

// The title as glyphs of the locale: UTF-8 characters, or ASCII stand-ins; never a control.
TEST(StartUpTest, VersionGivesTheTitleAsGlyphs) {
  std::string program = ReaderWith("version-title", Document{NumberedDocument(3, "Caf\x82\tand\x1b[2J")});
  int code = -1;
  EXPECT_EQ(RunShell("env LC_ALL=C.UTF-8 " + program + " --version", code),
            kVersionLine + "\nDocument: Caf\u00e9 and\u2190[2J\n");
  EXPECT_EQ(RunShell("env LC_ALL=C " + program + " --version", code), kVersionLine + "\nDocument: Cafe and<[2J\n");
  std::string untitled = ReaderWith("version-untitled", Document{"no header line\r"});
  EXPECT_EQ(RunShell(untitled + " --version", code), kVersionLine + "\nDocument: (no title)\n");
}

// Other parameters keep their meaning: with two, every parameter is ignored; a single
// unknown word is a refused colour.
TEST(StartUpTest, OtherParametersAreAsBefore) {
  std::string program = ReaderWith("params", Document{NumberedDocument(3)});
  int code = -1;
  EXPECT_EQ(RunShell(program + " --help extra", code), "Line 1\nLine 2\nLine 3\n");
  EXPECT_EQ(code, 0);
  std::string out = RunShell(program + " -x 2>&1", code);
  EXPECT_EQ(code, 2);
  EXPECT_NE(out.find("Valid colours 0..18"), std::string::npos) << out;
}

}  // namespace
}  // namespace e2e
