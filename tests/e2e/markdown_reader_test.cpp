// A reader made from an author's README in Markdown, run on a terminal emulator: the menu of
// its sections on the first page, a digit pick and an Alt pick following their links, a link
// in the text, the table in box-drawing characters, and search.
#ifdef TAVRIN_E2E_GENERATOR
#include <cstdlib>

#include "tests/e2e/reader_fixture.h"
#include "tests/support/scratch_directory.h"

namespace e2e {
namespace {

// Turns a Markdown document into a reader with the generator, then drives that program through a
// pseudo-terminal as a user would. The fixture makes a reader before each of its tests; the last
// test makes its own from another document. The tests send keys, wait for a row that shows the
// answer has been drawn, and only then compare further text. Each run ends with Esc and must exit
// with 0.
class MarkdownReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string make =
        std::string(TAVRIN_E2E_GENERATOR) + " make " + TAVRIN_E2E_MARKDOWN + " -o " + dir_ + "/guide 2>/dev/null";
    // A fatal failure here keeps the test body from running, so no test tries to start a reader
    // that was not made.
    ASSERT_EQ(std::system(make.c_str()), 0);
  }

  scratch::ScratchDirectory scratch_{scratch::ScratchDirectory::Entry::StayOutside};
  // Must stay below scratch_: members are initialised in order of declaration, and this one reads
  // the other's path.
  const std::string dir_ = scratch_.path();
};

TEST_F(MarkdownReaderTest, ShowsTheMenuOfTheSectionsOnTheFirstPage) {
  PtyTerminal t(SpawnOf(dir_ + "/guide"));
  ASSERT_TRUE(t.WaitForRow(1, "Tally Guide"));
  // Row 1 is the title line and row 2 the document's own heading, hence the same text twice. Two
  // sections share the name Usage and still get separate entries, 2 and 3.
  EXPECT_EQ(ScreenRows(t, 14),
            "Tally Guide\n"
            "Tally Guide\n"
            "\n"
            "  1 Install\n"
            "  2 Usage\n"
            "  3 Usage\n"
            "\n"
            "[image: Build] <https://ci.example.org/tally>\n"
            "\n"
            "A counter for the command line.\n"
            "\n"
            "Tally counts words, lines and {braces} in one many files. See Usage for the\n"
            "keys, the project page <https://tally.example.org> for news, or write to\n"
            "mailto:tally@example.org. Autolinks such as https://example.org stay as they\n")
      << t.ScreenText();
  t.Send(keys::kEsc);
  EXPECT_EQ(t.WaitExit(), 0);
}

TEST_F(MarkdownReaderTest, ADigitAndAnAltDigitFollowTheMenuToItsSections) {
  PtyTerminal t(SpawnOf(dir_ + "/guide"));
  ASSERT_TRUE(t.WaitForRow(1, "Tally Guide"));
  t.Send("1");
  // The title stays on row 1, so the target of a link comes to stand on row 2.
  ASSERT_TRUE(t.WaitForRow(2, "Install")) << t.ScreenText();
  EXPECT_EQ(ScreenRows(t, 12),
            "Tally Guide\n"
            "Install\n"
            "\n"
            "1. Download the archive.\n"
            "2. Unpack it where you keep your tools, then run the installer from the folder\n"
            "   you unpacked it into.\n"
            "   - on Linux: ./install\n"
            "   - on DOS: INSTALL\n"
            "     \xE2\x88\x99 nested twice, indented two more\n"
            "3. Check the list:\n"
            "   - [x] archive downloaded\n"
            "   - [ ] installer run\n")
      << t.ScreenText();
  // A terminal sends Alt-3 as the Esc byte followed by the digit. Both go in one Send, since Esc
  // alone ends the reader. The literal is split because "\x1b3" would be read as a single hex
  // escape.
  t.Send(
      "\x1b"
      "3");
  ASSERT_TRUE(t.WaitForRow(2, "Usage")) << t.ScreenText();
  // Row 2 reads Usage for entry 2 as well; only this sentence proves that entry 3 was followed.
  EXPECT_TRUE(t.WaitForRow(4, "The second section of the same name is Usage; back to the top.")) << t.ScreenText();
  t.Send(
      "\x1b"
      "0");
  EXPECT_TRUE(t.WaitForRow(4, "  1 Install")) << "Alt-0 goes back to the menu\n" << t.ScreenText();
  t.Send(keys::kEsc);
  EXPECT_EQ(t.WaitExit(), 0);
}

TEST_F(MarkdownReaderTest, ShowsTheTableInBoxDrawingCharacters) {
  PtyTerminal t(SpawnOf(dir_ + "/guide"));
  ASSERT_TRUE(t.WaitForRow(1, "Tally Guide"));
  t.Send("2");
  ASSERT_TRUE(t.WaitForRow(2, "Usage")) << t.ScreenText();
  std::string screen = t.ScreenText();
  // The top border starts with a corner, five dashes and a junction: the three letters of Esc plus
  // a blank on either side.
  const char* table =
      "    tally --lines *.txt\n"
      "\n"
      "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\xAC";
  EXPECT_NE(screen.find(table), std::string::npos) << screen;
  EXPECT_NE(screen.find("\xE2\x94\x82 Esc \xE2\x94\x82"), std::string::npos) << screen;
  // Braces mark styles and links in tavrin's own text format, but those in a code block must
  // appear as written.
  EXPECT_NE(screen.find("    tally --words guide.txt   # prints { \"words\": 120 }\n"), std::string::npos) << screen;
  t.Send(keys::kEsc);
  EXPECT_EQ(t.WaitExit(), 0);
}

TEST_F(MarkdownReaderTest, FindsATextInTheConvertedPage) {
  PtyTerminal t(SpawnOf(dir_ + "/guide"));
  ASSERT_TRUE(t.WaitForRow(1, "Tally Guide"));
  t.Send("f");
  ASSERT_TRUE(t.WaitForRow(25, "Find:"));
  t.Send("counted as\r");
  ASSERT_TRUE(t.WaitForRow(12, "Numbers are counted as words.")) << t.ScreenText();
  // The eighth character must be a blank, so the word ends after Details.
  EXPECT_EQ(t.RowText(10).substr(0, 8), "Details ") << t.ScreenText();
  t.Send(keys::kEsc);
  EXPECT_EQ(t.WaitExit(), 0);
}

// The project's own README: its sections are the menu, and a digit goes to the section it
// names, whatever the sections are called.
TEST(ProjectReadmeTest, ItsMenuListsItsSectionsAndTheirLinksWork) {
  scratch::ScratchDirectory scratch{scratch::ScratchDirectory::Entry::StayOutside};
  std::string reader = scratch.path() + "/readme";
  std::string make =
      std::string(TAVRIN_E2E_GENERATOR) + " make " + TAVRIN_E2E_README + " -o " + reader + " 2>/dev/null";
  ASSERT_EQ(std::system(make.c_str()), 0);
  PtyTerminal t(SpawnOf(reader));
  ASSERT_TRUE(t.WaitForRow(1, "Tavrin"));
  // Entry 1 stands on row 4, so entry 3 is on row 6. Each name follows four characters of blanks
  // and number.
  ASSERT_EQ(t.RowText(4).substr(0, 4), "  1 ") << t.ScreenText();
  std::string first = t.RowText(4).substr(4);
  // Cuts the blanks that pad the row; on a row of blanks only, npos + 1 wraps to 0 and leaves an
  // empty name.
  first = first.substr(0, first.find_last_not_of(' ') + 1);
  std::string third = t.RowText(6).substr(4);
  third = third.substr(0, third.find_last_not_of(' ') + 1);
  t.Send("1");
  EXPECT_TRUE(t.WaitForRow(2, first)) << t.ScreenText();
  t.Send(
      "\x1b"
      "3");
  EXPECT_TRUE(t.WaitForRow(2, third)) << t.ScreenText();
  t.Send(keys::kEsc);
  EXPECT_EQ(t.WaitExit(), 0);
}

}  // namespace
}  // namespace e2e
#endif
