// The author's file as lines of code page 437 bytes: line ends, encodings, and the
// characters that are refused with their place.
#include "tools/tavrin/source_text.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "tests/generator/generator_fixture.h"
#include "tests/support/case_name.h"

namespace {

using tavrin::Encoding;

// The lines as strings of bytes, joined with "|".
std::string Lines(const std::string& text, Encoding encoding, std::string* messages = nullptr) {
  // Reads on past errors: a refused character gives a message and is missing from the result,
  // while those around it remain. A caller that wants the messages passes a string; without one
  // they are dropped.
  tavrin::Diagnostics diagnostics;
  std::vector<tavrin::SourceLine> lines = tavrin::ReadSource(text, encoding, diagnostics);
  if (messages) *messages = genfix::Messages(diagnostics);
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    // The bar stands between lines and not after them, so "a||b|" means four lines, of which the
    // second and the last are empty.
    if (i) out += "|";
    for (const tavrin::SourceChar& c : lines[i]) out += static_cast<char>(c.byte);
  }
  return out;
}

// The count is needed beside the joined lines, because a text without lines and a text of one
// empty line both join to "".
struct SplitCase {
  const char* name;
  std::string text;
  std::string lines;
  size_t count;
};

class SourceSplitTest : public ::testing::TestWithParam<SplitCase> {};

// Reads the text twice, once for the number of lines and once for their bytes. A line end closes a
// line and opens no further one: "a\nb\n" and "a\nb" both give 2. CR and LF together are one end,
// so "a\r\n\rb\n\n" gives a, an empty line, b and an empty line.
TEST_P(SourceSplitTest, SplitsLines) {
  const SplitCase& c = GetParam();
  tavrin::Diagnostics diagnostics;
  EXPECT_EQ(tavrin::ReadSource(c.text, Encoding::Utf8, diagnostics).size(), c.count);
  EXPECT_EQ(Lines(c.text, Encoding::Utf8), c.lines);
  EXPECT_FALSE(diagnostics.HasErrors());
}

INSTANTIATE_TEST_SUITE_P(
    Table, SourceSplitTest,
    ::testing::Values(SplitCase{"LF", "a\nb\n", "a|b", 2},                           // LF
                      SplitCase{"CRLF", "a\r\nb\r\n", "a|b", 2},                     // CRLF
                      SplitCase{"CR", "a\rb\r", "a|b", 2},                           // CR
                      SplitCase{"MixedAndEmptyLines", "a\r\n\rb\n\n", "a||b|", 4},   // mixed, empty lines
                      SplitCase{"NoFinalLineEnd", "a\nb", "a|b", 2},                 // no final line end
                      SplitCase{"Empty", "", "", 0},                                 // empty
                      SplitCase{"OneEmptyLine", "\n", "", 1},                        // one empty line
                      SplitCase{"ByteOrderMarkDropped", "\xEF\xBB\xBFx\n", "x", 1},  // byte order mark dropped
                      SplitCase{"TabStays", "\tx\n", "\tx", 1},                      // a tab stays a tab
                      SplitCase{"AccentAndBoxDrawing", "\xC3\xA9\xE2\x95\x94\n", "\x82\xC9", 1}),
    tabletest::RowName());  // é and ╔

// é is two bytes but one column, and the tab is one column here too, whatever width it gets in the
// body later, so x stands at 3. This is the column a message would name.
TEST(SourceTextTest, ColumnsCountCharacters) {
  tavrin::Diagnostics diagnostics;
  std::vector<tavrin::SourceLine> lines = tavrin::ReadSource("é\tx\n", Encoding::Utf8, diagnostics);
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0].size(), 3u);
  EXPECT_EQ(lines[0][2].column, 3);
}

TEST(SourceTextTest, Cp437BytesPassUnmapped) {
  // The length 8 is needed because of the zero byte in the second line. The expected string has 7
  // bytes: four, the bar, and two.
  std::string text("\x82\xC9\x01\x7F\n\x00x\n", 8);
  EXPECT_EQ(Lines(text, Encoding::Cp437), std::string("\x82\xC9\x01\x7F|\x00x", 7));
}

struct RefusalCase {
  const char* name;
  std::string text;
  Encoding encoding;
  // Only one message is kept per row, although a text may give more.
  std::string message;  // the first message, line and column included
};

class SourceRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

// The column counts characters, not bytes: after é the heart is at 2. For text that is not UTF-8
// the advice depends on the bytes: 0xFF is a letter in Latin-1, while 0x82, 0x93 and 0x94 fall
// where Latin-1 has control codes, and there the message points to code page 437 instead.
TEST_P(SourceRefusalTest, RefusesWithPlace) {
  const RefusalCase& c = GetParam();
  std::string messages;
  // The lines are of no interest here; the call is made for its messages.
  Lines(c.text, c.encoding, &messages);
  // Cuts at the first line feed. If there was no message at all, the result is the empty string
  // and the comparison fails as it should.
  EXPECT_EQ(messages.substr(0, messages.find('\n')), c.message) << messages;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, SourceRefusalTest,
    ::testing::Values(
        RefusalCase{"Latin1Byte", "ok\nab\xFF\n", Encoding::Utf8,
                    "2:3: error: this is not UTF-8; it reads as Latin-1: convert it with iconv -f latin1 -t utf-8"},
        RefusalCase{"TruncatedSequence", "x\xC3", Encoding::Utf8,
                    "1:2: error: this is not UTF-8; it reads as Latin-1: convert it with iconv -f latin1 -t utf-8"},
        RefusalCase{"Cp437Bytes", "caf\x82 \x93x\x94\n", Encoding::Utf8,
                    "1:4: error: this is not UTF-8 (3 bytes, the first here); for a code page 437 file, use --cp437"},
        RefusalCase{"ControlCharacter", "ab\x1B[m\n", Encoding::Utf8,
                    "1:3: error: control character U+001B; write its byte as {x1B}"},
        RefusalCase{"CyrillicLetter", "q\xD0\xB6\n", Encoding::Utf8, "1:2: error: U+0436 is not in code page 437"},
        RefusalCase{"EuroSign", "\xE2\x82\xAC" "5\n", Encoding::Utf8,
                    "1:1: error: U+20AC is not in code page 437; write EUR instead"},
        RefusalCase{"UnderlineOnGlyph", "a\n\xC3\xA9\xE2\x99\xA5\n", Encoding::Utf8,
                    "2:2: error: '\xE2\x99\xA5' is code 3, the reader's underline-on code; write {u}"},
        RefusalCase{"LinkMarkerGlyph", "\xE2\x98\xBC\n", Encoding::Utf8,
                    "1:1: error: '\xE2\x98\xBC' is code 15, the reader's link marker; write a link as {@LINE} or {@ANCHOR}"},
        RefusalCase{"LineEndGlyph", "\xE2\x99\xAA\n", Encoding::Utf8,
                    "1:1: error: '\xE2\x99\xAA' is code 13, the reader's line end; start a new line"},
        RefusalCase{"BoldOnByte", "ab\x06\n", Encoding::Cp437,
                    "1:3: error: byte 6 is the reader's bold-on code; write {b}"},
        RefusalCase{"LinkMarkerByte", "\x0F" "12\n", Encoding::Cp437,
                    "1:1: error: byte 15 is the reader's link marker; write a link as {@LINE} or {@ANCHOR}"}),
    tabletest::RowName());
// clang-format on

}  // namespace

namespace {

struct TitleCase {
  const char* name;
  std::string text;
  Encoding encoding;
  // One field serves both outcomes, and refused tells which of them it holds.
  std::string bytes;  // the mapped title, or the reason of a refusal
  bool refused;
};

class TitleTextTest : public ::testing::TestWithParam<TitleCase> {};

// A title has no line or column, so a refusal comes back as a bare reason in why and not as a
// diagnostic with its place. The result and the text are checked separately, so a right reason
// with a wrong return value still fails.
TEST_P(TitleTextTest, MapsEveryGlyph) {
  const TitleCase& c = GetParam();
  std::vector<uint8_t> out;
  std::string why;
  bool ok = tavrin::MapPlainText(c.text, c.encoding, out, why);
  EXPECT_EQ(ok, !c.refused);
  // On a refusal the bytes in out are not looked at.
  EXPECT_EQ(c.refused ? why : std::string(out.begin(), out.end()), c.bytes);
}

// A tab is kept as byte 9, while a line feed is refused as a control character. The reason names
// the first character that cannot be mapped: for two curly quotes it shows only the opening one.
INSTANTIATE_TEST_SUITE_P(
    Table, TitleTextTest,
    ::testing::Values(TitleCase{"GlyphsAndTab", "Guide \xE2\x98\xBA\t\xE2\x95\x94", Encoding::Utf8, "Guide \x01\t\xC9",
                                false},
                      // Glyphs whose bytes the reader reads as codes: 13 would split the header line.
                      TitleCase{"LineEndGlyph", "Guide \xE2\x99\xAA part two", Encoding::Utf8,
                                "'\xE2\x99\xAA' is code 13, the reader's line end", true},
                      TitleCase{"UnderlineOnGlyph", "\xE2\x99\xA5", Encoding::Utf8,
                                "'\xE2\x99\xA5' is code 3, the reader's underline-on code", true},
                      TitleCase{"LinkMarkerGlyph", "\xE2\x98\xBC", Encoding::Utf8,
                                "'\xE2\x98\xBC' is code 15, the reader's link marker", true},
                      TitleCase{"Cp437Byte", "caf\x82", Encoding::Cp437, "caf\x82", false},
                      TitleCase{"LineFeed", "two\nlines", Encoding::Utf8, "it holds control character U+000A", true},
                      TitleCase{"CurlyQuotes", "\xE2\x80\x9Cq\xE2\x80\x9D", Encoding::Utf8,
                                "'\xE2\x80\x9C' is not in code page 437", true},
                      TitleCase{"NotUtf8", "x\xC3", Encoding::Utf8, "it is not UTF-8", true},
                      TitleCase{"EscapeByte", "a\x1B", Encoding::Cp437, "it holds control character U+001B", true}),
    tabletest::RowName());

// Runs of printable ASCII are taken whole, the other characters one by one: on random texts
// of both, mixed in every order, each line holds each character's byte at the column that
// counting characters one by one gives.
TEST(SourceRunsTest, BytesAndColumnsAcrossRunsAndSingleCharacters) {
  // One character in both spellings and the single byte that either must turn into. The UTF-8 form
  // may take up to three bytes, yet the character counts as one column.
  struct Typed {
    std::string utf8, cp437;  // the character as written in either encoding
    uint8_t byte;
  };
  // The letter must stay first, because the choice below takes pool[0] for the long runs. An entry
  // that ReadSource refuses would break the check for no messages; '{' is fine, since this step
  // does not interpret notation.
  const std::vector<Typed> pool = {
      {"a", "a", 'a'},
      {" ", " ", ' '},
      {"~", "~", '~'},
      {"{", "{", '{'},
      {"\t", "\t", 9},
      {"\xC3\xA9", "\x82", 0x82},
      {"\xE2\x98\xBA", "\x01", 0x01},
      {"\xE2\x96\x88", "\xDB", 0xDB},
      {"\xE2\x8C\x82", "\x7F", 0x7F},
  };
  // The CR must stay last: the choice below leaves it out by drawing from the first two only.
  const char* ends[] = {"\n", "\r\n", "\r"};
  std::mt19937 random(30);
  for (int round = 0; round < 200; ++round) {
    for (Encoding encoding : {Encoding::Utf8, Encoding::Cp437}) {
      std::string text;
      // Starts with one open line; characters are added to the last line, and each line end opens
      // another.
      std::vector<std::vector<std::pair<uint8_t, int>>> expected(1);
      int lines = 1 + static_cast<int>(random() % 4);
      for (int line = 0; line < lines; ++line) {
        // A length of 0 gives an empty line, so these occur between the others.
        int length = static_cast<int>(random() % 40);
        for (int i = 0; i < length; ++i) {
          // ASCII letters most of the time, so that runs of every length occur.
          const Typed& t = random() % 3 != 0 ? pool[0] : pool[random() % pool.size()];
          text += encoding == Encoding::Utf8 ? t.utf8 : t.cp437;
          // The expected column comes from the plain counter i and does not depend on how many
          // bytes the character took.
          expected.back().push_back({t.byte, i + 1});
        }
        // A CR alone only at the end: before an empty line it would pair with its LF.
        text += ends[random() % (line + 1 == lines ? 3 : 2)];
        expected.emplace_back();
      }
      // Drops the line opened by the last line end, since a final line end starts no line of its
      // own.
      expected.pop_back();
      tavrin::Diagnostics diagnostics;
      std::vector<tavrin::SourceLine> got = tavrin::ReadSource(text, encoding, diagnostics);
      ASSERT_EQ(genfix::Messages(diagnostics), "") << round;
      // Has to stop the test on a mismatch, because the loop below uses the index of one list in
      // the other.
      ASSERT_EQ(got.size(), expected.size()) << round;
      for (size_t l = 0; l < got.size(); ++l) {
        std::vector<std::pair<uint8_t, int>> shown;
        for (const tavrin::SourceChar& c : got[l]) shown.push_back({c.byte, c.column});
        // Compares bytes and columns as pairs, so a run that has the right bytes but starts one
        // column off is caught.
        EXPECT_EQ(shown, expected[l]) << "round " << round << ", line " << l + 1;
      }
    }
  }
}

// A refused character between ASCII runs keeps its column, and the run after it counts on.
TEST(SourceRunsTest, ARefusalBetweenRunsKeepsTheColumns) {
  std::string messages;
  // The literals are split because a hex escape takes in all hex digits that follow: "\x01cd"
  // would be read as one character. The refused byte is missing from the result, and the runs on
  // both sides of it are kept.
  EXPECT_EQ(Lines("ab\x01"
                  "cd\xC3\xA9"
                  "ef\n",
                  Encoding::Utf8, &messages),
            "abcd\x82"
            "ef");
  // Looks only for the beginning of the message, since advice follows it.
  EXPECT_NE(messages.find("1:3: error: control character U+0001"), std::string::npos) << messages;
  tavrin::Diagnostics diagnostics;
  std::vector<tavrin::SourceLine> lines = tavrin::ReadSource(
      "ab\x01"
      "cd\n",
      Encoding::Utf8, diagnostics);
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0].size(), 4u);
  // The line holds a, b, c, d at the columns 1, 2, 4 and 5: the refused character at 3 leaves a
  // gap, so later messages still point to the right place in the author's file.
  EXPECT_EQ(lines[0][2].column, 4);
  EXPECT_EQ(lines[0][3].column, 5);
}

}  // namespace
