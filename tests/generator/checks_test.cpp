// The limits of the block and of the larger form, each accepted at its edge and refused one
// past it with the place of the first character that does not fit.
#include <gtest/gtest.h>

#include "tests/generator/generator_fixture.h"
#include "tests/support/case_name.h"
#include "tools/tavrin/text_codes.h"

namespace {

using tavrin::BlockOptions;

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

BlockOptions WithMargin(int margin) {
  BlockOptions o;
  o.margin = margin;
  return o;
}

BlockOptions WithTitle(const std::string& title) {
  BlockOptions o;
  o.title.assign(title.begin(), title.end());
  return o;
}

tavrin::TextOptions ForDos() {
  tavrin::TextOptions dos;
  dos.dos = true;
  return dos;
}

// Lines of 79 characters and a CR, 80 bytes each, after the header "#" CR, with a last line
// that brings the text to `total` characters.
std::string FilledTo(size_t total) {
  // The 2 is the header "#" CR. For 20000 characters, 19998 gives 249 full lines and a rest of 78,
  // which becomes 77 letters and a line end. The total must be at least 2, as the subtraction is
  // unsigned.
  size_t lines = (total - 2) / 80, rest = (total - 2) % 80;
  std::string source = Repeat(std::string(79, 'x') + "\n", static_cast<int>(lines));
  if (rest > 0) source += std::string(rest - 1, 'y') + "\n";
  return source;
}

// The block's edge: 20000 characters fit it; one more is refused for a DOS reader with the one
// message that names its limits and the readers that take the text, and made in the larger
// form for a POSIX reader.
TEST(LengthLimitTest, TwentyThousandCharactersFitTheBlockOneMoreIsLarger) {
  // The header and 249 lines take 19922 characters. For 20001 the last line has 78 letters, which
  // reach 20000, so its line end in column 79 is the first character that does not fit, hence
  // 250:79 in the message below.
  genfix::Made exact = genfix::MakeWith(FilledTo(20000), ForDos());
  ASSERT_FALSE(exact.refused) << exact.messages;
  EXPECT_EQ(exact.text.size(), 20000u);
  EXPECT_EQ(exact.usage.characters, 20000);
  EXPECT_FALSE(exact.usage.larger);

  genfix::Made over = genfix::MakeWith(FilledTo(20001), ForDos());
  EXPECT_TRUE(over.refused);
  EXPECT_EQ(over.messages,
            "250:79: error: the text has 20001 characters and 250 lines; a DOS reader holds 20000 characters and "
            "6998 lines; the POSIX and web readers take it (leave out --target dos)\n");

  genfix::Made posix = genfix::MakeFrom(FilledTo(20001));
  ASSERT_FALSE(posix.refused) << posix.messages;
  EXPECT_EQ(posix.text.size(), 20001u);
  EXPECT_TRUE(posix.usage.larger);
}

// The same body that just fits without a title passes the limit with a title of one character:
// refused for DOS, larger for the other readers.
TEST(LengthLimitTest, TheTitleCounts) {
  EXPECT_FALSE(genfix::MakeWith(FilledTo(20000), ForDos()).refused);
  EXPECT_TRUE(genfix::MakeWith(FilledTo(20000), ForDos(), WithTitle("T")).refused);
  EXPECT_TRUE(genfix::MakeFrom(FilledTo(20000), WithTitle("T")).usage.larger);
}

// The larger form's edge: 1048576 characters fit; one more fits no reader, whatever the target,
// and the message says so with the count.
TEST(LengthLimitTest, AMebibyteFitsOneMoreFitsNoReader) {
  genfix::Made exact = genfix::MakeFrom(FilledTo(1048576));
  ASSERT_FALSE(exact.refused) << exact.messages;
  EXPECT_EQ(exact.text.size(), 1048576u);
  EXPECT_TRUE(exact.usage.larger);

  // The header and 13107 full lines take 1048562 characters and the 14 letters of the last line
  // bring them to 1048576, so the line end at 13108:15 is one too many.
  const std::string expected =
      "13108:15: error: the text passes 1048576 characters here, more than any reader holds; it has 1048577 "
      "(header line and line ends included)\n";
  // Both targets must give the same message: past this limit the DOS reader's smaller limits and
  // the advice to use another reader no longer apply.
  for (const tavrin::TextOptions& options : {tavrin::TextOptions{}, ForDos()}) {
    genfix::Made over = genfix::MakeWith(FilledTo(1048577), options);
    EXPECT_TRUE(over.refused);
    EXPECT_EQ(over.messages, expected) << "dos " << options.dos;
  }
}

TEST(LineLimitTest, TheBlocksLinesFitADosReaderOneMoreGoesToTheLargerForm) {
  genfix::Made exact = genfix::MakeWith(Repeat("\n", kMaxLines), ForDos());
  ASSERT_FALSE(exact.refused) << exact.messages;
  EXPECT_EQ(exact.usage.lines, 6998);
  EXPECT_FALSE(exact.usage.larger);

  genfix::Made over = genfix::MakeWith(Repeat("\n", kMaxLines + 1), ForDos());
  EXPECT_TRUE(over.refused);
  EXPECT_EQ(over.messages,
            "6999:1: error: the text has 7001 characters and 6999 lines; a DOS reader holds 20000 characters and "
            "6998 lines; the POSIX and web readers take it (leave out --target dos)\n");

  genfix::Made posix = genfix::MakeFrom(Repeat("\n", kMaxLines + 1));
  ASSERT_FALSE(posix.refused) << posix.messages;
  EXPECT_TRUE(posix.usage.larger) << "few characters, but more lines than the block's index holds";
}

TEST(LineLimitTest, SixtyFiveThousandLinesFitOneMoreFitsNoReader) {
  genfix::Made exact = genfix::MakeFrom(Repeat("\n", 65000));
  ASSERT_FALSE(exact.refused) << exact.messages;
  EXPECT_EQ(exact.usage.lines, 65000);

  for (const tavrin::TextOptions& options : {tavrin::TextOptions{}, ForDos()}) {
    // With the header these lines have 65003 characters, well within the larger form, so only the
    // line limit can refuse them. The DOS target gets the general message here too, not its own.
    genfix::Made over = genfix::MakeWith(Repeat("\n", 65001), options);
    EXPECT_TRUE(over.refused);
    EXPECT_EQ(over.messages, "65001:1: error: the text has 65001 lines; a reader holds 65000\n") << options.dos;
  }
}

// The messages are compared whole, so an accepted case must not give a warning either.
struct WidthCase {
  const char* name;
  std::string line;
  int margin;
  std::string messages;  // empty: accepted
};

class WidthLimitTest : public ::testing::TestWithParam<WidthCase> {};

TEST_P(WidthLimitTest, MeasuresAsTheReaderDraws) {
  // The added line ends make the document three lines long, so the {@3} in one of the cases has a
  // line to point to.
  genfix::Made made = genfix::MakeFrom(GetParam().line + "\n\n\n", WithMargin(GetParam().margin));
  EXPECT_EQ(made.messages, GetParam().messages);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WidthLimitTest,
    ::testing::Values(
        WidthCase{"Width80Fits", std::string(80, 'x'), 0, ""},
        WidthCase{"Width81Refused", std::string(81, 'x'), 0,
                  "1:81: error: the line is 81 columns wide; 80 fit beside a margin of 0 (--wrap folds wide lines)\n"},
        WidthCase{"Width75BesideMargin5Fits", std::string(75, 'x'), 5, ""},
        WidthCase{"Width76BesideMargin5Refused", std::string(76, 'x'), 5,
                  "1:76: error: the line is 76 columns wide; 75 fit beside a margin of 5 (--wrap folds wide lines)\n"},
        WidthCase{"TenTabsFit", "\t\t\t\t\t\t\t\t\t\t", 0, ""},  // ten tabs: 80 columns
        WidthCase{"TenTabsAndACharacterRefused", "\t\t\t\t\t\t\t\t\t\tx", 0,
                  "1:11: error: the line is 81 columns wide; 80 fit beside a margin of 0 (--wrap folds wide lines)\n"},
        WidthCase{"TabCodePastColumn80Refused", std::string(73, 'x') + "{x09}", 0,
                  "1:74: error: the line is 81 columns wide; 80 fit beside a margin of 0 (--wrap folds wide "
                  "lines)\n"},  // the tab code, eight columns wherever it stands
        WidthCase{"TabToColumn80Fits", std::string(73, 'x') + "\t", 0, ""},  // a typed tab: blanks to its stop
        WidthCase{"StylesAndLinksTakeNoColumns", "{b}" + std::string(80, 'x') + "{/b}{@3}", 0,
                  ""},  // styles and links take nothing
        WidthCase{"LiteralBraceTakesAColumn", std::string(80, 'x') + "{{", 0,
                  "1:81: error: the line is 81 columns wide; 80 fit beside a margin of 0 (--wrap folds wide lines)\n"},
        WidthCase{"Margin79Fits", "x", 79, ""},
        WidthCase{"Margin80Refused", "x", 80, "error: the margin is 80; it may be 0 to 79\n"}),
    tabletest::RowName());

TEST(TitleLimitTest, SeventyNineColumnsFit) {
  EXPECT_FALSE(genfix::MakeFrom("x\n", WithTitle(std::string(79, 't'))).refused);
  // 72 letters and a tab of eight columns make 80, one more than the bar shows. Errors about the
  // title carry no line and column.
  EXPECT_EQ(genfix::MakeFrom("x\n", WithTitle(std::string(72, 't') + "\t")).messages,
            "error: the title is 80 columns wide; the title bar shows 79\n");
}

TEST(MenuLinkTest, WarnsAtTheTenthLinkOfTheFirstNinetyNineLines) {
  std::string menu;
  for (int n = 1; n <= 9; ++n) menu += std::to_string(n) + "{@100} ";
  menu += "\n";
  std::string rest = Repeat("\n", 97) + "x{@1}\n" + "x{@1}\n";  // lines 99 and 100
  genfix::Made made = genfix::MakeFrom(menu + rest);
  EXPECT_EQ(made.messages,
            "99:2: warning: this is link 10 in the first 99 lines; Alt-1 to Alt-9 reach only the first 9\n");
  EXPECT_FALSE(made.refused);
  EXPECT_EQ(genfix::MakeFrom(menu + Repeat("\n", 98) + "x{@1}\n").messages, "") << "line 100 is no menu pick";
}

TEST(MenuLinkTest, WarnsWhenAMenuDigitIsNotItsAltNumber) {
  genfix::Made made = genfix::MakeFrom("1{@3} One   3{@3} Three\n2{b}{@3}{/b} Two\nx\n");
  EXPECT_EQ(made.messages,
            "1:14: warning: Alt-2 follows this link, but the digit before it is 3; the entries of a menu go in "
            "the order 1 to 9\n"
            "2:5: warning: Alt-3 follows this link, but the digit before it is 2; the entries of a menu go in "
            "the order 1 to 9\n");
}

// The order is checked even for a single entry: the first link is Alt-1, so the digit before it
// has to be 1.
TEST(MenuLinkTest, WarnsWhenTheOnlyMenuEntryIsNotOne) {
  EXPECT_EQ(genfix::MakeFrom("2{@2} Two\nx\n").messages,
            "1:2: warning: Alt-1 follows this link, but the digit before it is 2; the entries of a menu go in the "
            "order 1 to 9\n");
  EXPECT_EQ(genfix::MakeFrom("1{@2} One\nx\n").messages, "");
}

TEST(MenuLinkTest, WarnsAtADigitZeroBeforeALink) {
  // Zero before the first pick, before a link past line 99, and the last digit of "10".
  std::string text = "0{@2} Zero\nx\n" + Repeat("\n", 98) + "back 0{b}{@1}{/b}, 10{@1}\n";
  EXPECT_EQ(genfix::MakeFrom(text).messages,
            "1:2: warning: a 0 before a link makes no menu entry: the 0 key follows no link, and Alt-0 goes to "
            "the menu\n"
            "101:10: warning: a 0 before a link makes no menu entry: the 0 key follows no link, and Alt-0 goes to "
            "the menu\n"
            "101:22: warning: a 0 before a link makes no menu entry: the 0 key follows no link, and Alt-0 goes to "
            "the menu\n");
}

TEST(MenuLinkTest, ABackLinkAwayFromTheMenuNeedsNoOrder) {
  EXPECT_EQ(genfix::MakeFrom("1{@4} One\n2{@4} Two\n\nback: 1{@1}\n").messages, "");
}

// The mark is the six bytes 05h "ZZZZZ", however they were written; byte 5 is named as itself,
// since it is a bold run's end only when the author wrote it so.
TEST(LocatorMarkTest, TheMarkCannotBeWrittenIntoTheText) {
  EXPECT_EQ(genfix::MakeFrom("ab{/b}ZZZZZ\n").messages,
            "1:3: warning: {/b} closes no open {b} run\n"
            "1:3: error: {x05} followed by ZZZZZ is the reader's locator mark and may not occur in the text\n");
  EXPECT_EQ(genfix::MakeFrom("x\n{b}y{/b}{x5A}ZZZZ\n").messages,
            "2:5: error: {x05} followed by ZZZZZ is the reader's locator mark and may not occur in the text\n");
  EXPECT_EQ(genfix::MakeFrom("{x05}ZZZZZZ\n").messages,
            "1:1: error: {x05} followed by ZZZZZ is the reader's locator mark and may not occur in the text\n");
  // Only the mark itself is refused: a bold run's end before fewer Z, other letters or a blank.
  for (const char* near :
       {"{b}x{/b}ZZZZ\n", "{b}x{/b}zzzzz\n", "{b}x{/b} ZZZZZ\n", "{b}x{/b}{b}ZZZZZ{/b}\n", "ZZZZZ{b}x{/b}\n"}) {
    genfix::Made made = genfix::MakeFrom(near);
    EXPECT_FALSE(made.refused) << near << ": " << made.messages;
    EXPECT_EQ(made.messages, "") << near;
  }
  BlockOptions titled = WithTitle(std::string("\x05ZZZZZ"));
  EXPECT_EQ(genfix::MakeFrom("x\n", titled).messages,
            "error: the title holds the reader's locator mark (code 5 and ZZZZZ)\n");
}

TEST(ColorTest, WarnsWhenTextWouldBeInvisible) {
  BlockOptions o;
  // In a PC text attribute the low four bits are the text colour and the next three the
  // background, so 0x11 gives both the value 1.
  o.normal = 0x11;
  EXPECT_EQ(genfix::MakeFrom("x\n", o).messages,
            "warning: the normal colour draws text in the colour of its background\n");
}

TEST(UsageTest, ReportsTheWidestLine) {
  genfix::Made made = genfix::MakeFrom("ab\n{b}abcd{/b}{x09}x\nabc\n", WithTitle("Tt"));  // a tab code: 8
  EXPECT_EQ(made.usage.characters, 4 + 3 + 9 + 4);
  EXPECT_EQ(made.usage.lines, 3);
  EXPECT_EQ(made.usage.widest, 13);
  EXPECT_EQ(made.usage.widestLine, 2);
}

// Lines without codes are measured by their length, the others as the reader draws them:
// the widest of a mixture, whichever kind it is and wherever its bytes fall in the words the
// body is read in.
TEST(UsageTest, TheWidestOfLinesWithAndWithoutCodes) {
  struct Case {
    std::string source;
    int widest, widestLine;
  } cases[] = {
      {std::string(7, 'x') + "\n" + std::string(8, 'x') + "\n" + std::string(9, 'x') + "\n", 9, 3},
      {std::string(17, 'x') + "\n" + std::string(16, 'x') + "\n\n", 17, 1},
      {"{b}" + std::string(20, 'x') + "{/b}\n" + std::string(19, 'x') + "\n", 20, 1},
      {std::string(19, 'x') + "\n" + "{b}" + std::string(20, 'x') + "{/b}\n", 20, 2},
      {std::string(15, 'x') + "{@1}\n" + std::string(16, 'x') + "\n", 16, 2},  // a link's digits take none
      {"\t\tx\n" + std::string(16, 'x') + "\n", 17, 1},
      {std::string(23, 'x') + "\n\t\t\tx\n" + std::string(24, 'x') + "\n", 25, 2},
      {"\n\n" + std::string(31, 'x') + "{x41}\n", 32, 3},
  };
  for (const Case& c : cases) {
    genfix::Made made = genfix::MakeFrom(c.source);
    EXPECT_EQ(made.usage.widest, c.widest) << c.source;
    EXPECT_EQ(made.usage.widestLine, c.widestLine) << c.source;
  }
}

}  // namespace
