// Readers made by tavrin as an author makes them, run on a terminal emulator: the title,
// colours and margin given to tavrin, the menu and links, search and export; and the shipped
// reader with its manual.
#ifdef TAVRIN_E2E_GENERATOR
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "tests/e2e/reader_fixture.h"
#include "tests/support/scratch_directory.h"

namespace e2e {
namespace {

// PC colour n on xterm-256color: the VGA shade's nearest of the 256 colours.
constexpr const int* kIndex = kIndex256;
const std::string kAltOne =
    "\x1b"
    "1";

std::string Filler(int from, int to) {
  std::string text;
  for (int n = from; n <= to; ++n) text += "Filler line " + std::to_string(n) + "\n";
  return text;
}

// An author's text: a menu of two entries, the parts they lead to, a tab and a style run.
std::string GuideText() {
  return "Welcome to the guide.\n"
         "1{@first} First part\n"
         "2{@second} Second part\n" +
         Filler(4, 30) + "{#first}{b}First{/b} part starts here\n" + Filler(32, 60) +
         "{#second}Second part,\twith a needle\n" + Filler(62, 80);
}

class MadeReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ::testing::TempDir() + "tavrin-made-" + std::to_string(getpid());
    ASSERT_EQ(std::system(("mkdir -p " + dir_).c_str()), 0);
    std::ofstream(dir_ + "/guide.txt") << GuideText();
    // Run from another directory: the viewer is built into tavrin.
    std::string make = "cd / && " + std::string(TAVRIN_E2E_GENERATOR) + " make " + dir_ + "/guide.txt -o " + dir_ +
                       "/guide --title 'Guide for tests' --margin 3 --colors 4F,1E,1D --allow file";
    ASSERT_EQ(std::system(make.c_str()), 0);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  Spawn GuideSpawn() const {
    Spawn s = SpawnOf(dir_ + "/guide");
    s.workingDirectory = dir_;
    return s;
  }

  std::string dir_;
};

TEST_F(MadeReaderTest, ShowsTitleColoursAndMargin) {
  PtyTerminal t(GuideSpawn());
  ASSERT_TRUE(t.WaitForRow(1, "Guide for tests"));
  EXPECT_TRUE(RowLooks(t, 1, 1, 80, Look{kIndex[0xF], kIndex[4]}));
  EXPECT_EQ(t.RowText(2).substr(0, 24), "   Welcome to the guide.");
  EXPECT_EQ(t.RowText(3).substr(0, 15), "   1 First part") << "the link is invisible";
  EXPECT_TRUE(RowLooks(t, 2, 1, 80, Look{kIndex[0xE], kIndex[1]}));
  t.Send(keys::kEsc);
  EXPECT_EQ(t.WaitExit(), 0);
}

TEST_F(MadeReaderTest, MenuEntriesAndMenuPicksFollowTheirLinks) {
  PtyTerminal t(GuideSpawn());
  ASSERT_TRUE(t.WaitForRow(1, "Guide for tests"));
  t.Send("2");
  ASSERT_TRUE(t.WaitForRow(2, "   Second part,    with a needle")) << t.ScreenText();
  t.Send(kAltOne);
  ASSERT_TRUE(t.WaitForRow(2, "   First part starts here")) << t.ScreenText();
  EXPECT_TRUE(RowLooks(t, 2, 4, 8, Look{kIndex[0xD], kIndex[1]})) << "the bold run in the highlight colour";
  EXPECT_TRUE(RowLooks(t, 2, 9, 80, Look{kIndex[0xE], kIndex[1]}));
  t.Send(keys::kEsc);
  EXPECT_EQ(t.WaitExit(), 0);
}

// Alt with a digit in each form a terminal sends it: Esc and the digit (tmux, or xterm asked
// for Esc-prefixed meta), and the digit with its eighth bit set as a stock xterm sends it:
// the character U+00B2 in a UTF-8 locale, the byte B2h in an 8-bit one. The reader asks an
// xterm for the Esc form while it runs and gives the setting back on the way out.
TEST_F(MadeReaderTest, AltDigitsInEveryFormOfAStockXterm) {
  const struct {
    const char* name;
    const char* locale;
    std::string altOne, altTwo;
  } cases[] = {
      // clang-format off
      {"Esc prefix", "C.UTF-8", kAltOne, "\x1b" "2"},
      {"UTF-8 eighth bit", "C.UTF-8", "\xc2\xb1", "\xc2\xb2"},
      {"8-bit eighth bit", "C", "\xb1", "\xb2"},
      // clang-format on
  };
  for (const auto& c : cases) {
    Spawn s = GuideSpawn();
    s.env["LANG"] = c.locale;
    PtyTerminal t(s);
    ASSERT_TRUE(t.WaitForRow(1, "Guide for tests")) << c.name;
    t.Send(c.altTwo);
    EXPECT_TRUE(t.WaitForRow(2, "   Second part,")) << c.name << "\n" << t.ScreenText();
    t.Send(c.altOne);
    EXPECT_TRUE(t.WaitForRow(2, "   First part starts here")) << c.name << "\n" << t.ScreenText();
    t.Send(keys::kEsc);
    EXPECT_EQ(t.WaitExit(), 0) << c.name;
    std::string out = t.Output();
    size_t asked = out.find("\x1b[?1036s\x1b[?1036h"), given = out.rfind("\x1b[?1036r");
    EXPECT_NE(asked, std::string::npos) << c.name << ": Esc-prefixed meta asked for, the setting saved";
    EXPECT_NE(given, std::string::npos) << c.name << ": the setting given back";
    EXPECT_LT(asked, given) << c.name;
    EXPECT_EQ(out.find("\x1b[?1036h", given), std::string::npos) << c.name;
  }
}

TEST_F(MadeReaderTest, FindsAndHighlightsAText) {
  PtyTerminal t(GuideSpawn());
  ASSERT_TRUE(t.WaitForRow(1, "Guide for tests"));
  t.Send("f");
  ASSERT_TRUE(t.WaitForRow(25, "Find:"));
  t.Send("NEEDLE\r");
  ASSERT_TRUE(t.WaitForRow(12, "   Second part,")) << t.ScreenText();
  // "needle" after the margin of 3, "Second part," (12), a tab to column 16 (4) and "with a " (7).
  EXPECT_TRUE(RowLooks(t, 12, 27, 32, Look{kIndex[10], kIndex[1]})) << "the hit colour";
  EXPECT_EQ(t.RowText(12).substr(26, 6), "needle");
  EXPECT_TRUE(RowLooks(t, 12, 20, 26, Look{kIndex[0xE], kIndex[1]}));
  t.Send(keys::kEsc);
  EXPECT_EQ(t.WaitExit(), 0);
}

TEST_F(MadeReaderTest, ExportsThePlainDocumentToAFile) {
  PtyTerminal t(GuideSpawn());
  ASSERT_TRUE(t.WaitForRow(1, "Guide for tests"));
  t.Send("p");
  ASSERT_TRUE(t.WaitForRow(25, "Send to <P>rinter or <F>ile ?"));
  t.Send("f");
  ASSERT_TRUE(t.WaitForRow(25, "<S>creen only or <W>hole manuscript ?"));
  t.Send("w");
  ASSERT_TRUE(t.WaitForRow(25, "Send special style characters to file ? (Y/N)"));
  t.Send("n");
  ASSERT_TRUE(t.WaitForRow(25, "Send to file: OUTFILE"));
  t.Send("guide.out\r");
  std::string expected = "Welcome to the guide.\r\n1 First part\r\n2 Second part\r\n";
  for (int n = 4; n <= 30; ++n) expected += "Filler line " + std::to_string(n) + "\r\n";
  expected += "First part starts here\r\n";
  for (int n = 32; n <= 60; ++n) expected += "Filler line " + std::to_string(n) + "\r\n";
  expected += "Second part,    with a needle\r\n";
  for (int n = 62; n <= 80; ++n) expected += "Filler line " + std::to_string(n) + "\r\n";
  // The file takes its name once the whole run is written: waited for, not timed.
  EXPECT_TRUE(t.WaitUntil([&] { return ReadText(dir_ + "/guide.out") == expected; })) << ReadText(dir_ + "/guide.out");
  t.Send(keys::kEsc);
  EXPECT_EQ(t.WaitExit(), 0);
}

// An author's text with typographic characters, a style run and two lines too wide for the
// row: made with --wrap, the folds and the nearest forms show, and the menu still leads to
// the lines the author meant.
std::string WideText() {
  return "Menu: 1{@3} numbered line, 2{@target} anchored part, 3{@run} the run\n"
         "This line is long enough \xE2\x80\x94 with \xE2\x80\x9Cquotes\xE2\x80\x9D, {b}a style run that goes on "
         "across {#run}the fold{/b} and an ellipsis\xE2\x80\xA6\n"
         "Line three is where the numbered link goes.\n" +
         Filler(4, 40) +
         "Line 41 is long as well, so that the generator folds it at a blank right here: {#target}the anchored "
         "part.\n" +
         Filler(42, 60);
}

class WrappedReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(dir_ + "/wide.txt") << WideText();
    std::string make = std::string(TAVRIN_E2E_GENERATOR) + " make " + dir_ + "/wide.txt -o " + dir_ +
                       "/wide --wrap --margin 3 --colors 4F,1E,1D --title Wrapped 2>/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0);
  }

  scratch::ScratchDirectory scratch_{scratch::ScratchDirectory::Entry::StayOutside};
  const std::string dir_ = scratch_.path();
};

TEST_F(WrappedReaderTest, ShowsTheFoldedTextAndFollowsItsLinks) {
  PtyTerminal t(SpawnOf(dir_ + "/wide"));
  ASSERT_TRUE(t.WaitForRow(1, "Wrapped"));
  EXPECT_EQ(ScreenRows(t, 6),
            "Wrapped\n"
            "   Menu: 1 numbered line, 2 anchored part, 3 the run\n"
            "   This line is long enough -- with \"quotes\", a style run that goes on across\n"
            "   the fold and an ellipsis...\n"
            "   Line three is where the numbered link goes.\n"
            "   Filler line 4\n");
  t.Send("1");
  ASSERT_TRUE(t.WaitForRow(2, "   Line three is where the numbered link goes.")) << t.ScreenText();
  t.Send(
      "\x1b"
      "0");
  ASSERT_TRUE(t.WaitForRow(2, "   Menu:")) << t.ScreenText();
  t.Send("2");
  ASSERT_TRUE(t.WaitForRow(2, "   here: the anchored part.")) << t.ScreenText();
  EXPECT_EQ(t.RowText(1).substr(0, 7), "Wrapped");
  t.Send(
      "\x1b"
      "3");
  ASSERT_TRUE(t.WaitForRow(2, "   the fold and an ellipsis...")) << t.ScreenText();
  // The run reopens on its second row, drawn here at the top of a new page.
  EXPECT_TRUE(RowLooks(t, 2, 4, 11, Look{kIndex[0xD], kIndex[1]})) << "the run in the highlight colour";
  EXPECT_TRUE(RowLooks(t, 2, 12, 80, Look{kIndex[0xE], kIndex[1]}));
  EXPECT_TRUE(RowLooks(t, 2, 1, 3, Look{kIndex[0xE], kIndex[1]})) << "the margin in the normal colour";
  t.Send(keys::kEsc);
  EXPECT_EQ(t.WaitExit(), 0);
}

#ifdef TAVRIN_E2E_MANUAL_READER
TEST(ShippedReaderTest, ShowsTheManualWithItsMenuHelpAndPrinting) {
  PtyTerminal t(SpawnOf(TAVRIN_E2E_MANUAL_READER));
  ASSERT_TRUE(t.WaitForRow(1, "Tavrin reader: the manual"));
  EXPECT_NE(t.ScreenText().find("1 Starting and leaving"), std::string::npos) << t.ScreenText();
  EXPECT_NE(t.RowText(25).find("<P>rint"), std::string::npos) << "the manual allows printing";
  t.Send(
      "\x1b"
      "3");
  ASSERT_TRUE(t.WaitForRow(2, " 3  Finding text")) << t.ScreenText();
  t.Send(keys::kF1);
  ASSERT_TRUE(t.WaitForText("Alt-0   : move to main menu")) << "the manual has menu picks";
  EXPECT_TRUE(t.WaitForText("to send text to printer OR file"));
  t.Send(" ");
  ASSERT_TRUE(t.WaitForRow(2, " 3  Finding text"));
  t.Send(
      "\x1b"
      "0");
  ASSERT_TRUE(t.WaitForText("1 Starting and leaving")) << "Alt-0 shows the menu again";
  t.Send("p");
  ASSERT_TRUE(t.WaitForRow(25, "Send to <P>rinter or <F>ile ?"));
  t.Send(keys::kEsc);
  t.Settle();
  t.Send(keys::kEsc);
  EXPECT_EQ(t.WaitExit(), 0);
}
#endif

}  // namespace
}  // namespace e2e
#endif
