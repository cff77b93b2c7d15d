// The notation: what each form writes into the body, and the errors and warnings it gives,
// each at its line and column.
#include <gtest/gtest.h>

#include "tests/generator/generator_fixture.h"
#include "tests/support/case_name.h"

namespace {

// One row of the body table: the text in source is made into a document, and what stands after its
// header line must equal body byte for byte. A line end is "\n" in the source and "\r" in the
// body.
struct BodyCase {
  const char* name;
  std::string source;
  // A body that holds a zero byte needs its length given, or the string would end there: "esc \x1B
  // nul \x00 ff \xFF\r" is 17 bytes with its CR.
  std::string body;  // the bytes after the header line
};

class NotationBodyTest : public ::testing::TestWithParam<BodyCase> {};

// A refusal stops the test before the comparison and prints the messages, because a refused make
// leaves no text to take a body from. Warnings are not looked at here, so a row may give some and
// still pass.
TEST_P(NotationBodyTest, WritesBody) {
  genfix::Made made = genfix::MakeFrom(GetParam().source);
  ASSERT_FALSE(made.refused) << made.messages;
  // The TabStops row shows the counting: a tab after "a" fills 7 columns, after "1234567" 1, after
  // "12345678" 8. In {b}ab{/b}\t{@1}e\t\tf only the two letters count before the first tab, which
  // gives 6 blanks; e then stands in the ninth column, and the two tabs add 7 + 8 = 15.
  EXPECT_EQ(genfix::BodyOf(made), GetParam().body);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, NotationBodyTest, ::testing::Values(
    // styles
    BodyCase{"BoldRun", "a {b}bold{/b} b\n", "a \x06" "bold\x05 b\r"},
    BodyCase{"UnderlineAndItalicRuns", "{u}u{/u}{i}i{/i}\n", "\x03u\x04\x10i\x11\r"},
    BodyCase{"StyleEitherCase", "{B}x{/B}\n", "\x06x\x05\r"},  // either case
    // links and anchors
    BodyCase{"LinkToALine", "see {@2}\nline two\n", "see \x0F" "2\rline two\r"},
    BodyCase{"LinkDigitsAsWritten", "{@002}\nx\n", "\x0F" "002\rx\r"},  // digits as written
    BodyCase{"LinkOf28Digits", "{@" + std::string(27, '0') + "1}\n", "\x0F" + std::string(27, '0') + "1\r"},  // 28 digits
    BodyCase{"AnchorForward", "1{@end} End\n\n{#end}end\n", "1\x0F" "3 End\r\rend\r"},  // forward
    BodyCase{"AnchorBackward", "{#top}top\n{@top}back\n", "top\r\x0F" "1back\r"},  // backward
    BodyCase{"TwoAnchorsOnALine", "x{#a}{#b}\n{@b}\n", "x\r\x0F" "1\r"},  // two on a line
    BodyCase{"StyleCodeKeepsADigitApart", "{@1}{b}2\n", "\x0F" "1\x06" "2\r"},  // a style code keeps a digit apart
    // braces and bytes
    BodyCase{"LiteralBraces", "{{b} }}\n", "{b} }}\r"},
    BodyCase{"ByteNotation", "esc {x1B} nul {x00} ff {xff}\n", std::string("esc \x1B nul \x00 ff \xFF\r", 17)},
    BodyCase{"MarkerByte", "{x0F}x\n", "\x0Fx\r"},
    // lines
    BodyCase{"EmptyLines", "\n\n", "\r\r"},
    BodyCase{"NoFinalLineEnd", "no final end", "no final end\r"},
    BodyCase{"Tab", "\ttab\n", "        tab\r"},
    // A typed tab: blanks to the next multiple of 8 columns, notation taking none; {x09} is
    // the reader's tab code, eight columns wherever it stands.
    BodyCase{"TabStops", "a\tb\n1234567\tc\n12345678\td\n{b}ab{/b}\t{@1}e\t\tf\n{x09}g\n",
             "a       b\r1234567 c\r12345678        d\r\x06" "ab\x05      \x0F" "1e" + std::string(15, ' ') + "f\r\tg\r"},
    BodyCase{"HashNotAHeader", "#not a header\n", "#not a header\r"},
    BodyCase{"EmptyText", "", ""}),
    tabletest::RowName());
// clang-format on

struct MessageCase {
  const char* name;
  std::string source;
  std::string messages;  // all of them, in order
};

class NotationMessageTest : public ::testing::TestWithParam<MessageCase> {};

// Compares the whole message text, so an extra, missing or reordered message fails just as a wrong
// column does. Columns start at 1 and count the notation's own characters: in "Item {@1}2" the
// link starts at 6 and the digit after it is reported at 10.
TEST_P(NotationMessageTest, ReportsAtPlace) {
  genfix::Made made = genfix::MakeFrom(GetParam().source);
  EXPECT_EQ(made.messages, GetParam().messages);
  // Errors refuse the document and warnings alone do not, so the expected outcome is read from the
  // row itself: "error:" anywhere in its messages means a refusal.
  EXPECT_EQ(made.refused, GetParam().messages.find("error:") != std::string::npos);
  if (made.refused) {
    // A refused make must hand out no partial text.
    EXPECT_TRUE(made.text.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Errors, NotationMessageTest,
    ::testing::Values(
        MessageCase{
            "UnknownNotation", "ok\nab {zz} c\n",
            "2:4: error: unknown notation {zz} (write {{ for a literal brace; --literal takes every brace as text)\n"},
        MessageCase{"UnclosedBrace", "ab {b\n",
                    "1:4: error: unclosed \"{\" (write {{ for a literal brace; --literal takes every brace as text)\n"},
        // Only the first brace error of a text names --literal.
        MessageCase{"BraceErrorsNameLiteralOnce", "{zz} {b\nint f() { return 0; }\n",
                    "1:1: error: unknown notation {zz} (write {{ for a literal brace; --literal takes every brace as "
                    "text)\n"
                    "1:6: error: unclosed \"{\" (write {{ for a literal brace)\n"
                    "2:9: error: unknown notation { return 0; } (write {{ for a literal brace)\n"},
        MessageCase{"EmptyLink", "x{@}\n", "1:2: error: a link is {@LINE} or {@NAME}, not {@}\n"},
        MessageCase{"LinkPastTheLastLine", "{@3}\n\n",
                    "1:1: error: a link to line 3, which does not exist: the text has 2 lines\n"},
        MessageCase{"LinkToLineZero", "{@0}\n",
                    "1:1: error: a link to line 0, which does not exist: the text has 1 line\n"},
        MessageCase{
            "LinkOfZeros", "{@" + std::string(28, '0') + "}\n",
            "1:1: error: a link to line " + std::string(28, '0') + ", which does not exist: the text has 1 line\n"},
        MessageCase{
            "LinkOfMoreDigitsThanKept", "{@" + std::string(28, '0') + "1}\n",  // more digits than the reader keeps
            "1:1: error: a link to line " + std::string(28, '0') + "1, which does not exist: the text has 1 line\n"},
        MessageCase{"MissingAnchor", "a\n  {@nowhere}\n", "2:3: error: no anchor {#nowhere} in the text\n"},
        MessageCase{"AnchorDefinedTwice", "{#a}\n\n x{#a}\n", "3:3: error: anchor {#a} is already defined at line 1\n"},
        MessageCase{"BadAnchorName", "{#1a}\n",
                    "1:1: error: an anchor name starts with a letter and holds letters, digits, '-', '_' and '.': "
                    "{#1a}\n"},
        MessageCase{"DigitAfterLink", "Item {@1}2\n",
                    "1:10: error: a digit directly after a link would be read as part of its line number; put "
                    "another character between them\n"},
        MessageCase{"LineEndByte", "{x0D}\n",
                    "1:1: error: {x0D} is the reader's line end; start a new line instead\n"}),
    tabletest::RowName());

// A warning stands where its notation does: the style left open is reported at its opening, 1:4,
// not at the line end. In {b}{u}x{/u}{/b} the {/u} stands at column 8 and names the {b} at column
// 1, whose highlight it ends.
INSTANTIATE_TEST_SUITE_P(
    Warnings, NotationMessageTest,
    ::testing::Values(
        MessageCase{"StyleOpenAtLineEnd", "ab {b}open\nstill{/b}\n",
                    "1:4: warning: {b} is still open at the end of the line; the reader carries it into the next "
                    "lines until {/b}\n"},
        MessageCase{"CloseWithoutOpen", "x{/i}\n", "1:2: warning: {/i} closes no open {i} run\n"},
        MessageCase{"RunsDoNotNest", "{b}{u}x{/u}{/b}\n",
                    "1:8: warning: on the screen {/u} also ends the highlight of {b} opened at column 1; runs do "
                    "not nest\n"},
        MessageCase{"MarkerByteWithDigits", "{x0F}12\n",
                    "1:1: warning: {x0F} followed by digits is a link that is not checked\n"}),
    tabletest::RowName());

}  // namespace

namespace {

// Fields not set here keep their defaults, so a test can add another option, such as wrap, on top.
tavrin::TextOptions Literal() {
  tavrin::TextOptions text;
  text.literal = true;
  return text;
}

// Read as notation, this text would be refused for {zz} and "{ y(); }", and "{{" would shrink to
// one brace. Taken literally, its bytes pass through and only the line ends change.
TEST(LiteralTest, EveryBraceIsABrace) {
  genfix::Made made = genfix::MakeWith("{b} {{ {@1} {#a} {x41} {zz} }\nif (x) { y(); }\n", Literal());
  ASSERT_FALSE(made.refused) << made.messages;
  // Not even a warning may come, although the {b} is never closed.
  EXPECT_EQ(made.messages, "");
  EXPECT_EQ(genfix::BodyOf(made), "{b} {{ {@1} {#a} {x41} {zz} }\rif (x) { y(); }\r");
}

// Advice such as "write {u}" would mislead here, since a literal text would show {u} as it stands;
// the messages say only what the text cannot hold. The heart is three UTF-8 bytes but one
// character, so it is reported at column 1.
TEST(LiteralTest, RefusalsOfferNoNotation) {
  EXPECT_EQ(genfix::MakeWith("a\x1B\n\xE2\x99\xA5\n", Literal()).messages,
            "1:2: error: control character U+001B, which a literal text cannot hold\n"
            "2:1: error: '\xE2\x99\xA5' is code 3, the reader's underline-on code, which a literal text cannot hold\n");
}

// {aaaaa} takes 7 columns, the space 1 and {b}x 4, which is 12 and too many for ten, so the line
// folds at the space and the line end takes its place. Were {b} a style code without width, the
// line would need 9 columns and stay whole.
TEST(LiteralTest, BracesTakeAColumnEachWhenFolded) {
  tavrin::TextOptions text = Literal();
  text.wrap = true;
  tavrin::BlockOptions tenColumns;
  // A margin of 70 leaves ten of the screen's 80 columns for text.
  tenColumns.margin = 70;
  genfix::Made made = genfix::MakeWith("{aaaaa} {b}x\n", text, tenColumns);
  ASSERT_FALSE(made.refused) << made.messages;
  EXPECT_EQ(genfix::BodyOf(made), "{aaaaa}\r{b}x\r");
}

}  // namespace
