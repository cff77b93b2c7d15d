// Folding with --wrap: where lines break, what a continuation starts with, that notation
// stays whole and links still reach the lines the author meant, and where messages point.
#include "tools/tavrin/wrap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>

#include "tests/generator/fold_model.h"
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

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, FoldTest, ::testing::Values(
    // breaks
    FoldCase{"FitsUnchanged", "aaaa bbbbb\n", "aaaa bbbbb\r"},
    // a run opened on a line that fits is still open where the next folds
    FoldCase{"ARunOpenedOnALineThatFits", "{b}aa\nbbbbbbbb cc{/b}\n", "\x06" "aa\rbbbbbbbb\x05\r\x06" "cc\x05\r"},
    FoldCase{"AtTheLastBlankThatFits", "aaaa bbbb cccc\n", "aaaa bbbb\rcccc\r"},
    FoldCase{"ABlankJustPastTheRow", "aaaaaaaaaa bb\n", "aaaaaaaaaa\rbb\r"},
    FoldCase{"BlanksAtTheBreakDropped", "aaaa   bbbbbbbb\n", "aaaa\rbbbbbbbb\r"},
    FoldCase{"TrailingBlanksOnlyDropped", "aaaa" + std::string(10, ' ') + "\n", "aaaa\r"},
    FoldCase{"ALongWordIsCut", "abcdefghijklmnopqrstuvw\n", "abcdefghij\rklmnopqrst\ruvw\r"},
    FoldCase{"TabsCountEight", "\tab cdef\n", "        ab\rcdef\r"},
    FoldCase{"TabCodesCountEight", "{x09}ab cdef\n", "\tab\rcdef\r"},
    FoldCase{"NoBreakAtANoBreakSpace", "aaaaaa\xC2\xA0" "bbbbbb\n", "aaaaaa bbb\rbbb\r"},
    // continuations
    FoldCase{"IndentationKept", "  aaaa bbbb cc\n", "  aaaa\r  bbbb cc\r"},
    FoldCase{"IndentationOverHalfTheRowNotKept", "      aaaa bbbb\n", "      aaaa\rbbbb\r"},
    FoldCase{"NoBreakInsideTheIndentation", "     abcdefghijk\n", "     abcde\r     fghij\r     k\r"},
    // notation stays whole
    FoldCase{"AStyleRunIsClosedAndReopened", "{b}aaaa bbbb cc{/b}\n", "\x06" "aaaa bbbb\x05\r\x06" "cc\x05\r"},
    FoldCase{"ARunOpenFromAnEarlierLine", "{u}x\naaaa bbbb cc{/u}\n", "\x03x\raaaa bbbb\x04\r\x03" "cc\x04\r"},
    FoldCase{"ARunOpensOnTheLineThatShowsIt", "aaaaaaaaaa{i}bb{/i}\n", "aaaaaaaaaa\r\x10" "bb\x11\r"},
    FoldCase{"AByteInHexIsOneColumn", "aaaaaaaaa{x41}b\n", "aaaaaaaaaA\rb\r"},
    FoldCase{"AMenuDigitKeepsItsLink", "aaaaaaaaa1{@2}x\nz\n", "aaaaaaaaa1\x0F" "3\rx\rz\r"},
    // links name the lines the author meant
    FoldCase{"ALineNumberFollowsItsLine", "aaaa bbbb cccc\nsecond\n{@2}\n", "aaaa bbbb\rcccc\rsecond\r\x0F" "3\r"},
    FoldCase{"ALinkToAnUnfoldedTextKeepsItsDigits", "{@02}\nb\n", "\x0F" "02\rb\r"},
    FoldCase{"AnAnchorNamesItsPartOfTheLine", "aaaa bbbb {#here}cccc\n{@here}\n", "aaaa bbbb\rcccc\r\x0F" "2\r"},
    FoldCase{"AnAnchorAtTheStartNamesTheFirstPart", "{#top}aaaa bbbb cccc\n{@top}\n", "aaaa bbbb\rcccc\r\x0F" "1\r"}),
    [](const ::testing::TestParamInfo<FoldCase>& info) { return std::string(info.param.name); });
// clang-format on

// A message names the line and column of the author's text, as the editor shows them,
// wherever the fold put the place: the same place as without --wrap.
TEST(FoldMessageTest, PlacesAreThoseOfTheAuthorsText) {
  const std::string unknown =
      "error: unknown notation {zz} (write {{ for a literal brace; --literal takes every "
      "brace as text)\n";
  struct Case {
    const char* source;
    std::string messages;
  } cases[] = {
      // clang-format off
      {"aaaa bbbb cc {zz}\n", "1:14: " + unknown},
      // after a reopened run and after an indented continuation
      {"{b}aaaa bbbb cc {zz}\n", "1:17: " + unknown +
                                     "1:1: warning: {b} is still open at the end of the line; the reader carries it "
                                     "into the next lines until {/b}\n"},
      {"  aaaa bbbb {zz}\n", "1:13: " + unknown},
      // the first place of a substitution, counted in the author's characters
      {"aaaa bbbb c\xE2\x80\x94" "d\n",
       "1:12: warning: dashes, hyphens and minus signs: 1 written as - (an em dash as --) here; --strict refuses it\n"},
      // lines after folded ones keep their numbers: the body's second reading and the anchors
      {"aaaa bbbb cccc\nxx {@3}\n", "2:4: error: a link to line 3, which does not exist: the text has 2 lines\n"},
      {"aaaa bbbb cccc\nx {@nowhere}\n", "2:3: error: no anchor {#nowhere} in the text\n"},
      {"{#a}aaaa bbbb cccc dd\naaaa bbbb cc {#a}\n", "2:14: error: anchor {#a} is already defined at line 1\n"},
      {"aaaa bbbb cccc\naaaa bbbb {@1}7\n",
       "2:15: error: a digit directly after a link would be read as part of its line number; put another "
       "character between them\n"},
      // the codes the fold adds give no warnings of their own
      {"{b}aaaa bbbb cc{/b}\n", ""},
      {"{b}{u}aaaa bbbb cc{/u}{/b}\n",
       "1:19: warning: on the screen {/u} also ends the highlight of {b} opened at column 1; runs do not nest\n"},
      // clang-format on
  };
  for (const Case& c : cases)
    EXPECT_EQ(genfix::MakeWith(c.source, Wrap(), TenColumns()).messages, c.messages) << c.source;
}

// A text folded past the DOS reader's lines is refused at the author's line where the body
// passes its limit, not at a body line the author's file does not have.
TEST(FoldMessageTest, TheLimitOfLinesNamesTheAuthorsLine) {
  std::string text;
  for (int i = 0; i < 2400; ++i) text += "a a a\n";  // three body lines each on a row of two columns
  tavrin::TextOptions dos = Wrap();
  dos.dos = true;
  tavrin::BlockOptions narrow;
  narrow.margin = 78;
  std::string messages = genfix::MakeWith(text, dos, narrow).messages;
  EXPECT_EQ(messages.substr(0, messages.find(": error: the text has 14402 characters and 7200 lines")), "2333:5")
      << messages;
}

TEST(FoldLimitTest, APieceWiderThanTheRowStaysAnError) {
  tavrin::BlockOptions narrow;
  narrow.margin = 75;
  EXPECT_EQ(genfix::MakeWith("{x09}x\n", Wrap(), narrow).messages,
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

// The fold against its model (tests/generator/fold_model.cpp), which rescans the line at every
// step: every part, place, segment and run the same, for random lines of letters, blanks,
// no-break spaces, code-page letters, tabs, style codes, bytes in hex and links, with and
// without indentation, on rows of 1 to 24 columns, with each set of runs open from the line
// before; half of them plain characters alone, which the fold counts as pieces.
std::string Folded(void (*fold)(const tavrin::PieceLine&, int, tavrin::FoldState&,
                                const std::function<void(const tavrin::PieceLine&, int)>&,
                                const std::function<void(const tavrin::FoldSegment&)>*),
                   const tavrin::PieceLine& line, int width, tavrin::FoldState state) {
  std::ostringstream out;
  std::function<void(const tavrin::PieceLine&, int)> emit = [&](const tavrin::PieceLine& part, int number) {
    out << "part " << number << " end " << part.endColumn << (part.continues ? " continues:" : ":");
    for (const tavrin::Piece& p : part.pieces)
      out << " " << int(p.kind) << "/" << int(p.byte) << "/" << p.text << "@" << p.column << (p.noBreak ? "n" : "")
          << (p.synthetic ? "s" : "");
    out << "\n";
  };
  std::function<void(const tavrin::FoldSegment&)> segment = [&](const tavrin::FoldSegment& s) {
    out << "segment " << s.fromColumn << " " << s.line << " " << s.shift << "\n";
  };
  fold(line, width, state, emit, &segment);
  out << "next " << state.nextLine << " open " << state.open[0] << state.open[1] << state.open[2];
  return out.str();
}

tavrin::Piece RandomPiece(std::mt19937& random, bool plainOnly) {
  tavrin::Piece p;
  const uint8_t letters[] = {'a', 'b', ' ', ' ', ' ', 0xFF, 0x82, 'c', 'd', 'e'};
  const uint8_t codes[] = {kUnderlineOn, kUnderlineOff, kBoldOn, kBoldOff, kItalicOn, kItalicOff};
  const uint8_t bytes[] = {'A', kTab, kLinkMarker, kBoldOn, kItalicOff, 0x01};
  unsigned pick = plainOnly ? 0 : random() % 16;
  if (pick < 10) {
    p.byte = letters[random() % sizeof letters];
    p.noBreak = p.byte == 0xFF || (p.byte == ' ' && random() % 16 == 0);
  } else if (pick == 10) {
    p.byte = random() % 2 ? kTab : 0x01;  // a tab as a character, eight columns; a glyph below the blank
  } else if (pick < 13) {
    p.kind = tavrin::Piece::Style;
    p.byte = codes[random() % sizeof codes];
  } else if (pick == 13) {
    p.kind = tavrin::Piece::RawByte;
    p.byte = bytes[random() % sizeof bytes];
  } else {
    p.kind = pick == 14 ? tavrin::Piece::LineLink : random() % 2 ? tavrin::Piece::AnchorLink : tavrin::Piece::Anchor;
    p.text = random() % 5;
  }
  return p;
}

TEST(FoldModelTest, TheFoldGivesTheModelsParts) {
  std::mt19937 random(30);
  int folded = 0, plain = 0;
  for (int round = 0; round < 20000; ++round) {
    tavrin::PieceLine line;
    bool plainOnly = round % 2 == 0;
    int lead = random() % 4 == 0 ? static_cast<int>(random() % 30) : 0;
    int length = lead + static_cast<int>(random() % 70);
    int column = 1;
    for (int i = 0; i < length; ++i) {
      tavrin::Piece p = i < lead ? tavrin::Piece{} : RandomPiece(random, plainOnly);
      if (i < lead) p.byte = ' ';
      p.column = column;
      column += p.kind == tavrin::Piece::Char || p.kind == tavrin::Piece::RawByte ? 1 : 4;
      line.pieces.push_back(p);
    }
    line.endColumn = column;
    line.continues = random() % 20 == 0;
    line.plain = std::all_of(line.pieces.begin(), line.pieces.end(),
                             [](const tavrin::Piece& p) { return p.kind == tavrin::Piece::Char && p.byte >= 0x20; });
    int width = 1 + static_cast<int>(random() % 24);
    tavrin::FoldState state;
    for (bool& open : state.open) open = random() % 3 == 0;
    state.nextLine = 7;
    std::string model = Folded(foldmodel::FoldLine, line, width, state);
    ASSERT_EQ(Folded(tavrin::FoldLine, line, width, state), model)
        << "width " << width << ", " << length << " pieces" << (line.plain ? ", plain" : "");
    folded += model.find("continues") != std::string::npos;
    plain += line.plain;
  }
  EXPECT_GT(folded, 10000);  // most lines fold, many more than once
  EXPECT_GT(plain, 9000);
}

// The results of the fold on lines of plain characters, pinned: at and around the row's width,
// blanks at the break and beyond the row, indentation, runs carried in, code-page letters.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Plain, FoldTest, ::testing::Values(
    FoldCase{"ExactlyTheRow", "aaaaaaaaaa\n", "aaaaaaaaaa\r"},
    FoldCase{"OneMoreThanTheRow", "aaaaaaaaaab\n", "aaaaaaaaaa\rb\r"},
    FoldCase{"ABlankInTheLastColumn", "aaaaaaaaa bbbb\n", "aaaaaaaaa\rbbbb\r"},
    FoldCase{"ABlankAtTheFirstColumn", " aaaaaaaaaa\n", " aaaaaaaaa\r a\r"},
    FoldCase{"BlanksAtTheEndOfAFullRow", "aaaaaaaaaa   \n", "aaaaaaaaaa\r"},
    FoldCase{"BlanksAtTheRowsEndThenText", "aaaaaaaa     bb\n", "aaaaaaaa\rbb\r"},
    FoldCase{"OnlyBlanksWiderThanTheRow", std::string(23, ' ') + "\n",
             std::string(10, ' ') + "\r" + std::string(10, ' ') + "\r   \r"},
    FoldCase{"MoreBlanksThanARowBeforeText", std::string(12, ' ') + "ab\n", std::string(10, ' ') + "\r  ab\r"},
    FoldCase{"ManyWordsManyParts", "aa bb cc dd ee ff gg hh ii jj kk\n", "aa bb cc\rdd ee ff\rgg hh ii\rjj kk\r"},
    FoldCase{"IndentedLongWordIsCutBesideTheIndentation", "   abcdefghijklmnop\n", "   abcdefg\r   hijklmn\r   op\r"},
    FoldCase{"IndentationOfHalfTheRowKept", "     aaaa bbbb\n", "     aaaa\r     bbbb\r"},
    FoldCase{"ANoBreakSpaceInTheIndentationIsABlankThere", " \xC2\xA0" "aaaa bbbb cc\n", "  aaaa\r  bbbb cc\r"},
    FoldCase{"CodePageLettersAreOneColumnEach", "caf\xC3\xA9 na\xC3\xAFve \xC3\xBC" "ber\n",
             "caf\x82 na\x8Bve\r\x81" "ber\r"},
    FoldCase{"RunsCarriedInAreClosedAndReopenedAtEveryBreak", "{b}{u}x\n  aa bb cc dd ee ff gg\n{/u}{/b}\n",
             "\x06\x03x\r  aa bb cc\x04\x05\r  \x03\x06" "dd ee ff\x04\x05\r  \x03\x06" "gg\r\x04\x05\r"},
    FoldCase{"ARunCarriedInOverALineThatFits", "{i}x\naaaa bbbb\nc{/i}\n", "\x10x\raaaa bbbb\rc\x11\r"}),
    [](const ::testing::TestParamInfo<FoldCase>& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
