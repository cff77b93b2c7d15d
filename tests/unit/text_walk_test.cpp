// The walk over the document's codes: the pieces it gives for each kind of code, a link's
// target and stretch, and its bounds: never past the text's last character nor the caller's
// last position, whatever the block holds after the text.
#include "document/text_walk.h"

#include <gtest/gtest.h>

#include <string>

#include "document/line_index.h"
#include "tests/support/document_fixture.h"

namespace {

// A state record over the block's text, as start-up leaves it (stored length; text end).
DocumentText& StateFor(const std::string& text, uint16_t storedLength = 0) {
  static DocumentText state;
  fixture::SetDocument(text);
  if (storedLength != 0) fixture::SetStoredDocLength(storedLength);
  state = DocumentText{};
  OpenText(state, LargerText{});
  return state;
}

// The pieces as text: a character as itself, <T> a tab, <CR>, <S3> a style code, and a link
// as <L target /stretch length>.
std::string Pieces(TextWalk walk) {
  // The walk is passed by value, so reading it to the end leaves the caller's copy where it was.
  std::string out;
  for (TextItem item = NextItem(walk); item.piece != TextPiece::End; item = NextItem(walk)) {
    switch (item.piece) {
      case TextPiece::Char: out += static_cast<char>(item.code); break;
      case TextPiece::Tab: out += "<T>"; break;
      case TextPiece::LineEnd: out += "<CR>"; break;
      case TextPiece::Style: out += "<S" + std::to_string(item.code) + ">"; break;
      default: {
        // Positions count from 1 while DocText is indexed from 0, so DocText + pos is the byte
        // after the marker. For a marker at 1 followed by 12, next is 4: the target starts at
        // index 1 and has 4 - 1 - 1 = 2 bytes.
        std::string target(reinterpret_cast<const char*>(Block().DocText) + item.pos, item.next - item.pos - 1);
        out += "<L" + target + " /" + std::to_string(item.stretchEnd - item.pos) + ">";
      }
    }
  }
  return out;
}

// Positions count from 1, and last is itself included: with last 2, the text of marker and 123
// gives only the marker and the digit 1.
struct WalkCase {
  const char* name;
  std::string text;
  uint16_t storedLength;  // 0: the text's own
  uint16_t from, last;    // last 0: to the text's end
  const char* pieces;
};

class TextWalkTest : public ::testing::TestWithParam<WalkCase> {};

TEST_P(TextWalkTest, GivesThePieces) {
  const WalkCase& c = GetParam();
  const DocumentText& state = StateFor(c.text, c.storedLength);
  // The 0 for last is a convention of the table, not a bound, so it selects the overload that
  // takes its end from the state record.
  TextWalk walk = c.last == 0 ? WalkText(state, c.from) : WalkText(state, c.from, c.last);
  EXPECT_EQ(Pieces(walk), c.pieces);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, TextWalkTest, ::testing::Values(
    WalkCase{"CharactersTabAndLineEnd", "a\tb\r", 0, 1, 0, "a<T>b<CR>"},
    WalkCase{"StyleCodes", "\x03u\x04\x06" "b\x05\x10i\x11", 0, 1, 0, "<S3>u<S4><S6>b<S5><S16>i<S17>"},
    WalkCase{"LinkTakesItsDigits", "\x0f" "12x", 0, 1, 0, "<L12 /3>x"},
    WalkCase{"StyleAfterMarkerEndsTheTarget", "\x0f\x03" "45z", 0, 1, 0, "<L /4><S3>45z"},
    WalkCase{"LinkAfterLink", "\x0f" "1\x0f" "2 ", 0, 1, 0, "<L1 /2><L2 /2> "},
    WalkCase{"MarkerWithoutDigits", "\x0f" "a", 0, 1, 0, "<L /1>a"},
    WalkCase{"DigitsAfterTheTextAreNotRead", "x\x0f" "12", 3, 1, 0, "x<L /1>"},
    WalkCase{"TheLastPositionBoundsTheLink", "\x0f" "123", 0, 1, 2, "<L1 /2>"},
    WalkCase{"FromTheMiddle", "abc\rdef", 0, 5, 0, "def"},
    WalkCase{"NothingPastTheEnd", "ab", 0, 4, 0, ""}),
    [](const ::testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(TextWalk, AByteIsTakenAsItIsAndNothingAfterTheEnd) {
  const DocumentText& state = StateFor(
      "\x0f"
      "1");
  TextWalk walk = WalkText(state, 1);
  EXPECT_EQ(NextByte(walk), 0x0F);
  EXPECT_EQ(NextByte(walk), '1');
  EXPECT_TRUE(AtEnd(walk));
  EXPECT_EQ(NextByte(walk), 0);
  EXPECT_EQ(walk.pos, 3);
  EXPECT_EQ(PeekItem(walk).piece, TextPiece::End);
}

// In "abc\rd" the line end is at 4 and d at 5. The skip stops on the line end without taking it,
// so NextItem still returns it; the second skip, from 5, finds none and stops at 6.
TEST(TextWalk, AWideLineIsSkippedToItsLineEnd) {
  const DocumentText& state = StateFor("abc\rd");
  TextWalk walk = WalkText(state, 2);
  SkipToLineEnd(walk);
  EXPECT_EQ(walk.pos, 4);
  EXPECT_EQ(NextItem(walk).piece, TextPiece::LineEnd);
  SkipToLineEnd(walk);
  EXPECT_EQ(walk.pos, 6) << "no line end after the last line: the walk stops at the text's end";
}

// The walk asks the record it walks which bytes are style codes and digits, not the block: the
// generator walks its own texts with its own sets.
TEST(TextWalk, TakesTheStyleCodesAndDigitsOfItsRecord) {
  StateFor("");  // the block's sets: the six style codes, '0' to '9'
  uint8_t styles[32] = {}, digits[32] = {};
  styles['s' >> 3] = static_cast<uint8_t>(1 << ('s' & 7));
  digits['7' >> 3] = static_cast<uint8_t>(1 << ('7' & 7));
  const uint8_t text[] =
      "\x0f"
      "78s\x03";
  DocumentText own;
  own.TextRef = text;
  own.TextSize = own.TextEnd = sizeof text - 1;
  own.StyleCodes = styles;
  own.Digits = digits;
  std::string out;
  for (TextWalk walk = WalkText(own, 1); !AtEnd(walk);) {
    TextItem item = NextItem(walk);
    out += std::to_string(static_cast<int>(item.piece)) + ":" + std::to_string(item.next - item.pos) + " ";
  }
  // The link takes "7" alone; 's' is a style code and code 3 a character.
  EXPECT_EQ(out, "4:2 0:1 2:1 0:1 ");
}

struct CountCase {
  const char* name;
  std::string text;
  uint16_t lines;
};

class CountLinesTest : public ::testing::TestWithParam<CountCase> {};

// The one count of the body's lines, which the generator also takes for a text it makes or
// reads back, is the line index's own.
TEST_P(CountLinesTest, CountsAsTheLineIndex) {
  const CountCase& c = GetParam();
  DocumentText& state = StateFor(c.text);
  ReadHeader(state);
  EXPECT_EQ(CountLines(state), c.lines);
  BuildLineIndex(state);
  EXPECT_EQ(state.LineCount, c.lines);
}

INSTANTIATE_TEST_SUITE_P(Table, CountLinesTest,
                         ::testing::Values(CountCase{"NoBody", "#Title\r", 0},
                                           CountCase{"HeaderWithoutLineEnd", "#Title", 0},
                                           CountCase{"EmptyLines", "#T\r\r\r\r", 3},
                                           CountCase{"LastLineWithoutLineEnd", "#T\rone\rtwo", 2},
                                           CountCase{"NoHeader", "one\rtwo\r", 2}, CountCase{"OneCharacter", "x", 1}),
                         [](const ::testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

}  // namespace
