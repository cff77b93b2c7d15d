// Folding with --wrap: where lines break, what a continuation starts with, that notation
// stays whole and links still reach the lines the author meant, and where messages point.
#include <gtest/gtest.h>

#include "tests/generator/generator_fixture.h"

namespace {

tavrin::TextOptions Wrap() {
  tavrin::TextOptions text;
  text.wrap = true;
  return text;
}

// Rows of ten columns keep the cases short: 80 columns less a margin of 70.
tavrin::BlockOptions TenColumns() {
  tavrin::BlockOptions options;
  options.margin = 70;
  return options;
}

// The bodies show notation as the control codes of the reader: {b} and {/b} are \x06 and \x05, {u}
// and {/u} are \x03 and \x04, {i} and {/i} are \x10 and \x11, and \x0F stands before the digits of
// a link. None of them takes a column.
struct FoldCase {
  const char* name;
  std::string source;
  std::string body;  // the bytes after the header line
};

class FoldTest : public ::testing::TestWithParam<FoldCase> {};

TEST_P(FoldTest, FoldsToTheRow) {
  genfix::Made made = genfix::MakeWith(GetParam().source, Wrap(), TenColumns());
  ASSERT_FALSE(made.refused) << made.messages;
  EXPECT_EQ(genfix::BodyOf(made), GetParam().body);
}

INSTANTIATE_TEST_SUITE_P(Table, FoldTest,
                         ::testing::Values(
                             // breaks
                             FoldCase{"FitsUnchanged", "aaaa bbbbb\n", "aaaa bbbbb\r"},
                             FoldCase{"AtTheLastBlankThatFits", "aaaa bbbb cccc\n", "aaaa bbbb\rcccc\r"},
                             FoldCase{"ABlankJustPastTheRow", "aaaaaaaaaa bb\n", "aaaaaaaaaa\rbb\r"},
                             FoldCase{"BlanksAtTheBreakDropped", "aaaa   bbbbbbbb\n", "aaaa\rbbbbbbbb\r"},
                             FoldCase{"TrailingBlanksOnlyDropped", "aaaa" + std::string(10, ' ') + "\n", "aaaa\r"},
                             FoldCase{"ALongWordIsCut", "abcdefghijklmnopqrstuvw\n", "abcdefghij\rklmnopqrst\ruvw\r"},
                             FoldCase{"TabsCountEight", "\tab cdef\n", "\tab\rcdef\r"},
                             FoldCase{"NoBreakAtANoBreakSpace",
                                      "aaaaaa\xC2\xA0"
                                      "bbbbbb\n",
                                      "aaaaaa bbb\rbbb\r"},
                             // continuations
                             FoldCase{"IndentationKept", "  aaaa bbbb cc\n", "  aaaa\r  bbbb cc\r"},
                             FoldCase{"IndentationOverHalfTheRowNotKept", "      aaaa bbbb\n", "      aaaa\rbbbb\r"},
                             FoldCase{"NoBreakInsideTheIndentation", "     abcdefghijk\n",
                                      "     abcde\r     fghij\r     k\r"},
                             // notation stays whole
                             FoldCase{"AStyleRunIsClosedAndReopened", "{b}aaaa bbbb cc{/b}\n",
                                      "\x06"
                                      "aaaa bbbb\x05\r\x06"
                                      "cc\x05\r"},
                             FoldCase{"ARunOpenFromAnEarlierLine", "{u}x\naaaa bbbb cc{/u}\n",
                                      "\x03x\raaaa bbbb\x04\r\x03"
                                      "cc\x04\r"},
                             FoldCase{"ARunOpensOnTheLineThatShowsIt", "aaaaaaaaaa{i}bb{/i}\n",
                                      "aaaaaaaaaa\r\x10"
                                      "bb\x11\r"},
                             FoldCase{"AByteInHexIsOneColumn", "aaaaaaaaa{x41}b\n", "aaaaaaaaaA\rb\r"},
                             FoldCase{"AMenuDigitKeepsItsLink", "aaaaaaaaa1{@2}x\nz\n",
                                      "aaaaaaaaa1\x0F"
                                      "3\rx\rz\r"},
                             // links name the lines the author meant
                             FoldCase{"ALineNumberFollowsItsLine", "aaaa bbbb cccc\nsecond\n{@2}\n",
                                      "aaaa bbbb\rcccc\rsecond\r\x0F"
                                      "3\r"},
                             FoldCase{"ALinkToAnUnfoldedTextKeepsItsDigits", "{@02}\nb\n",
                                      "\x0F"
                                      "02\rb\r"},
                             FoldCase{"AnAnchorNamesItsPartOfTheLine", "aaaa bbbb {#here}cccc\n{@here}\n",
                                      "aaaa bbbb\rcccc\r\x0F"
                                      "2\r"},
                             FoldCase{"AnAnchorAtTheStartNamesTheFirstPart", "{#top}aaaa bbbb cccc\n{@top}\n",
                                      "aaaa bbbb\rcccc\r\x0F"
                                      "1\r"}),
                         [](const ::testing::TestParamInfo<FoldCase>& info) { return std::string(info.param.name); });

// Columns count the notation as it is typed, so a reopened {b} takes three: "{b}cc " puts {zz} at
// column 7, where it stood at 4 without the run. In the indented case two blanks, bbbb and one
// blank put it at 8.
TEST(FoldMessageTest, PlacesFollowTheFoldedText) {
  // "cc" moves to line 2 column 1, after it the unknown notation at column 4.
  EXPECT_EQ(genfix::MakeWith("aaaa bbbb cc {zz}\n", Wrap(), TenColumns()).messages,
            "2:4: error: unknown notation {zz} (write {{ for a literal brace; --literal takes every brace as text)\n");
  // A reopened run stands as {b} before the tail, so the tail starts at column 4.
  EXPECT_EQ(genfix::MakeWith("{b}aaaa bbbb cc {zz}\n", Wrap(), TenColumns()).messages,
            "2:7: error: unknown notation {zz} (write {{ for a literal brace; --literal takes every brace as text)\n"
            "1:1: warning: {b} is still open at the end of the line; the reader carries it into the next lines "
            "until {/b}\n");
  // The substitution's first place, after "--" took two columns and the line was folded.
  EXPECT_EQ(genfix::MakeWith("aaaa bbbb c\xE2\x80\x94"
                             "d\n",
                             Wrap(), TenColumns())
                .messages,
            "2:2: warning: dashes, hyphens and minus signs: 1 written as - (an em dash as --) here; --strict "
            "refuses it\n");
  // An indented continuation counts its indentation.
  EXPECT_EQ(genfix::MakeWith("  aaaa bbbb {zz}\n", Wrap(), TenColumns()).messages,
            "2:8: error: unknown notation {zz} (write {{ for a literal brace; --literal takes every brace as text)\n");
}

// Folding makes three lines of the two, so a check against the folded text would accept {@3}. The
// link's number and the count of lines are the author's, while the place 3:1 is that of the folded
// text.
TEST(FoldMessageTest, LinksCountTheLinesOfTheAuthorsText) {
  EXPECT_EQ(genfix::MakeWith("aaaa bbbb cccc\n{@3}\n", Wrap(), TenColumns()).messages,
            "3:1: error: a link to line 3, which does not exist: the text has 2 lines\n");
}

TEST(FoldMessageTest, AFoldedRunWarnsOnlyAtTheEndOfTheAuthorsLine) {
  EXPECT_EQ(genfix::MakeWith("{b}aaaa bbbb cc{/b}\n", Wrap(), TenColumns()).messages, "");
  // The first row gets closing codes for both runs, and they stay silent. The warning belongs to
  // the author's own {/u}: the second row is "{b}{u}cc{/u}{/b}", and 3 + 3 + 2 columns put it at
  // column 9.
  EXPECT_EQ(genfix::MakeWith("{b}{u}aaaa bbbb cc{/u}{/b}\n", Wrap(), TenColumns()).messages,
            "2:9: warning: on the screen {/u} also ends the highlight of {b} opened at column 1; runs do not "
            "nest\n")
      << "the codes the fold adds give no warnings of their own";
}

// A margin of 75 leaves rows of 5 columns, and a tab counts 8 and cannot be cut. The message
// leaves out the hint about --wrap, since folding is already on.
TEST(FoldLimitTest, APieceWiderThanTheRowStaysAnError) {
  tavrin::BlockOptions narrow;
  narrow.margin = 75;
  EXPECT_EQ(genfix::MakeWith("\tx\n", Wrap(), narrow).messages,
            "1:1: error: the line is 8 columns wide; 5 fit beside a margin of 75\n");
}

TEST(FoldLimitTest, TheWidestLineIsMeasuredAfterFolding) {
  genfix::Made made = genfix::MakeWith(std::string(100, 'x') + "\n", Wrap());
  ASSERT_FALSE(made.refused) << made.messages;
  EXPECT_EQ(genfix::BodyOf(made), std::string(80, 'x') + "\r" + std::string(20, 'x') + "\r");
  // Both figures describe the folded text: the single source line counts as 2, and the widest is
  // 80 and not 100.
  EXPECT_EQ(made.usage.lines, 2);
  EXPECT_EQ(made.usage.widest, 80);
}

TEST(FoldLimitTest, WithoutWrapAWideLineIsAnErrorThatNamesIt) {
  // The width is 4 + 1 + 4 + 1 + 2 = 12, and the place is column 11, the first that does not fit.
  EXPECT_EQ(genfix::MakeFrom("aaaa bbbb cc\n", TenColumns()).messages,
            "1:11: error: the line is 12 columns wide; 10 fit beside a margin of 70 (--wrap folds wide lines)\n");
}

}  // namespace
