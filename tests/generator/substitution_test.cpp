// Characters that code page 437 lacks: the nearest forms written in their place with one
// warning per kind, --strict refusing them, and one error per character that has no form.
#include <gtest/gtest.h>

#include "tests/generator/generator_fixture.h"

namespace {

// Sources are UTF-8 bytes in hex escapes, and expected bodies are code page 437 bytes. A literal
// is split where the letter after an escape is itself a hex digit, because \x takes every hex
// digit that follows: without the split, the b after \x90 would become part of the escape.
struct NearestCase {
  const char* name;
  std::string source;
  // Each newline of the source is expected as a carriage return. A dropped character leaves
  // nothing behind, so the row with a zero-width character and a soft hyphen between its letters
  // gives plain "abc...".
  std::string body;      // the bytes after the header line
  std::string messages;  // every message, in the order given
};

// Holds no state and only hands the row to the test. The table's tests are registered under the
// prefix Table/, which keeps them apart from the plain TEST that uses the same suite name.
class NearestFormTest : public ::testing::TestWithParam<NearestCase> {};

TEST_P(NearestFormTest, WritesTheFormAndSaysSoOncePerKind) {
  genfix::Made made = genfix::MakeFrom(GetParam().source);
  // By default a nearest form costs a warning and no more, so a refusal ends the row here and
  // prints the messages that explain it.
  ASSERT_FALSE(made.refused) << made.messages;
  EXPECT_EQ(genfix::BodyOf(made), GetParam().body);
  // The whole string is compared, so an extra, missing or reordered message fails the row, and the
  // empty string of the last row demands silence.
  EXPECT_EQ(made.messages, GetParam().messages);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, NearestFormTest,
    ::testing::Values(
        NearestCase{"Dashes", "a\xE2\x80\x90" "b\xE2\x88\x92" "c\xE2\x80\x94" "d\n", "a-b-c--d\r",
                    "1:2: warning: dashes, hyphens and minus signs: 3 written as - (an em dash as --), the first "
                    "here; --strict refuses them\n"},
        NearestCase{"QuotesCountedOverLines", "x \xE2\x80\x9Cq\xE2\x80\x9D\n\xE2\x80\x98s\xE2\x80\x99\n",
                    "x \"q\"\r's'\r",
                    "1:3: warning: curly quotes, primes and acute accents: 4 written as ' and \", the first here; "
                    "--strict refuses them\n"},
        NearestCase{"Signs", "\xC2\xA9 \xC2\xAE \xE2\x84\xA2 wait\xE2\x80\xA6\n", "(c) (R) TM wait...\r",
                    "1:16: warning: ellipses: 1 written as ... here; --strict refuses it\n"
                    "1:1: warning: copyright signs: 1 written as (c) here; --strict refuses it\n"
                    "1:5: warning: registered signs: 1 written as (R) here; --strict refuses it\n"
                    "1:9: warning: trade mark signs: 1 written as TM here; --strict refuses it\n"},
        NearestCase{"Spaces", "a\xC2\xA0" "b\xE2\x80\x89" "c\n", "a b c\r",
                    "1:2: warning: non-breaking and other special spaces: 2 written as blanks, the first here; "
                    "--strict refuses them\n"},
        NearestCase{"InvisiblesTakeNoColumn", "a\xE2\x80\x8B" "b\xC2\xAD" "c\xE2\x80\xA6\n", "abc...\r",
                    "1:4: warning: ellipses: 1 written as ... here; --strict refuses it\n"
                    "1:2: warning: zero-width characters: 1 dropped here; --strict refuses it\n"
                    "1:3: warning: soft hyphens: 1 dropped here; --strict refuses it\n"},
        NearestCase{"LettersWithMarks", "S\xC3\xA3o Tom\xC3\xA9 \xC5\x81\xC3\xB3" "d\xC5\xBA\n", "Sao Tom\x82 L\xA2" "dz\r",
                    "1:2: warning: letters with marks that code page 437 lacks: 3 written without the mark, the first "
                    "here; --strict refuses them\n"},
        NearestCase{"BulletsAndAngles", "\xE2\x97\x8F \xE2\x9F\xA8x\xE2\x9F\xA9\n", "\x07 <x>\r",
                    "1:1: warning: bullets: 1 written as the bullet of code page 437 here; --strict refuses it\n"
                    "1:3: warning: angle quotes and brackets: 2 written as < and >, the first here; --strict refuses "
                    "them\n"},
        // A rendered manual page writes the bar of "| or |&" as a bracket extension.
        NearestCase{"BracketExtension", "[\xE2\x8E\xAA|&]\n", "[||&]\r",
                    "1:2: warning: bracket extensions: 1 written as | here; --strict refuses it\n"},
        // Characters that code page 437 has are no substitutions.
        NearestCase{"TheBulletOfTheCodePage", "\xE2\x80\xA2 caf\xC3\xA9 \xC2\xBD\n", "\x07 caf\x82 \xAB\r", ""}),
    [](const ::testing::TestParamInfo<NearestCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(NearestFormTest, ColumnsFollowTheTextAsWritten) {
  // 78 columns, then an em dash: the line is 80 wide, and one more character is the 81st.
  EXPECT_FALSE(genfix::MakeFrom(std::string(78, 'x') + "\xE2\x80\x94\n").refused);
  // The dash takes columns 79 and 80, y is the 81st, and {zz} starts at 82. The width error still
  // says 81, so the unknown notation adds nothing to the width.
  EXPECT_EQ(genfix::MakeFrom(std::string(78, 'x') + "\xE2\x80\x94y{zz}\n").messages,
            "1:79: warning: dashes, hyphens and minus signs: 1 written as - (an em dash as --) here; --strict "
            "refuses it\n"
            "1:82: error: unknown notation {zz} (write {{ for a literal brace; --literal takes every brace as text)\n"
            "1:81: error: the line is 81 columns wide; 80 fit beside a margin of 0 (--wrap folds wide lines)\n");
}

// Every option but strict keeps its default, so a difference from MakeFrom in these tests comes
// from strict alone.
tavrin::TextOptions Strict() {
  tavrin::TextOptions text;
  text.strict = true;
  return text;
}

// Errors are counted per character, not per kind: the two em dashes share one message placed at
// the first. A refused soft hyphen takes a column, which puts the next character at 2:2, whereas a
// dropped one takes none.
TEST(StrictTest, RefusesEachSubstitutedCharacterOnce) {
  genfix::Made made = genfix::MakeWith(
      "a\xE2\x80\x94"
      "b\xE2\x80\x94\n\xC2\xAD\xC3\xA3\n",
      Strict());
  EXPECT_TRUE(made.refused);
  EXPECT_EQ(made.messages,
            "1:2: error: U+2014 is not in code page 437 (2 times, the first here); without --strict it is "
            "written as --\n"
            "2:1: error: U+00AD is not in code page 437; without --strict it is dropped\n"
            "2:2: error: U+00E3 is not in code page 437; without --strict it is written as a\n");
}

// U+00A0 is the telling case. By default the Spaces row turns it into a blank with a warning, but
// under strict it is written as 0xFF, the code page's own no-break space, so there is no
// substitution to refuse.
TEST(StrictTest, CharactersOfTheCodePageStayAllowed) {
  genfix::Made made = genfix::MakeWith("caf\xC3\xA9 \xE2\x95\x94\xC2\xA0\n", Strict());
  EXPECT_EQ(made.messages, "");
  EXPECT_EQ(genfix::BodyOf(made), "caf\x82 \xC9\xFF\r") << "the no-break space keeps its own glyph";
}

TEST(MissingCharacterTest, OneErrorPerDistinctCharacterWithItsCount) {
  genfix::Made made = genfix::MakeFrom("\xD0\x96\xD0\x96 \xCE\xBB\n\xD0\x96 \xF0\x9F\x98\x80\n");
  EXPECT_TRUE(made.refused);
  EXPECT_EQ(made.messages,
            "1:1: error: U+0416 is not in code page 437 (3 times, the first here)\n"
            "1:4: error: U+03BB is not in code page 437\n"
            "2:3: error: U+1F600 is not in code page 437\n");
}

TEST(MissingCharacterTest, MessagesNameCharactersInAsciiOnly) {
  // Right-to-left marks, combining-looking and C1-range characters would garble a terminal.
  genfix::Made made = genfix::MakeFrom("\xE2\x80\x8F x \xD9\x85 \xE2\x80\xAE y\n");
  EXPECT_TRUE(made.refused);
  // Proves that there is a message to look at; with an empty string the loop below would pass
  // without checking anything.
  EXPECT_NE(made.messages.find("U+200F"), std::string::npos) << made.messages;
  // The cast matters where char is signed: a byte such as 0xE2 would be negative there and would
  // pass as less than 0x80.
  for (char c : made.messages) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << made.messages;
}

}  // namespace
