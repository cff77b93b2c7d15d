// The header line and the line index built over documents of every shape.
#include "document/line_index.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/script/script_host.h"
#include "screen/console.h"
#include "tests/support/document_fixture.h"

namespace {

// Builds a document in the shared block, reads its header and indexes its lines, then compares the
// resulting positions, counts and permission flags with worked-out values. Each test goes through
// Index, which loads the text, stores the flags, sets TextEnd, and runs ReadHeader before
// BuildLineIndex. Results lie partly in the returned state and partly in Block(), where the flags
// and MenuPickCount are. Positions count from 1, and DocLength() is one more than the number of
// characters.
DocumentText& Index(const std::string& text, uint8_t storedPrint = 0, uint8_t storedFile = 0) {
  fixture::SetDocument(text);
  // Stored before ReadHeader runs, since a text without a header line leaves these values as they
  // are.
  Block().PrintAllowed = storedPrint;
  Block().FileAllowed = storedFile;
  static DocumentText state;
  state = DocumentText{};
  state.TextRef = Block().DocText;
  state.TextEnd = static_cast<uint16_t>(DocLength() - 1);
  ReadHeader(state);
  BuildLineIndex(state);
  return state;
}

struct HeaderCase {
  const char* name;
  std::string text;
  uint16_t firstTextPos;
  uint8_t printAllowed, fileAllowed;  // with 1 and 1 stored in the block
};

class HeaderTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderTest, SetsBodyStartAndPermissions) {
  const HeaderCase& c = GetParam();
  DocumentText& s = Index(c.text, 1, 1);
  EXPECT_EQ(s.FirstTextPos, c.firstTextPos);
  // Compared as zero or nonzero, so the test doesn't depend on which nonzero value means allowed.
  EXPECT_EQ(Block().PrintAllowed != 0, c.printAllowed != 0);
  EXPECT_EQ(Block().FileAllowed != 0, c.fileAllowed != 0);
}

// The body starts one past the header's CR: "#Title" and its CR fill positions 1 to 7, giving 8.
// Without a CR the six characters are all header, giving 7, one past the text.
INSTANTIATE_TEST_SUITE_P(Table, HeaderTest,
                         ::testing::Values(HeaderCase{"NoPrinting", "#Title\rBody\r", 8, 0, 0},
                                           HeaderCase{"PrinterOnly", "pTitle\rBody\r", 8, 1, 0},
                                           HeaderCase{"PrinterOrFile", "fT\rBody\r", 4, 0, 1},
                                           HeaderCase{"UpperCaseIsBody", "PTitle\rBody\r", 1, 1, 1},
                                           HeaderCase{"NoHeaderKeepsStoredFlags", "Body\r", 1, 1, 1},
                                           HeaderCase{"HeaderWithoutCrTakesTheText", "#Title", 7, 0, 0}),
                         [](const auto& info) { return info.param.name; });

TEST(LineIndexTest, OnlyHeaderHasNoLines) {
  DocumentText& s = Index("#Title\r");
  EXPECT_EQ(s.LineCount, 0);
  // The entry after the last line holds the text's end plus one; with no lines that is entry 1,
  // here 8.
  EXPECT_EQ(s.LineStart[1], DocLength());
  EXPECT_EQ(s.LineStart[2], kSentinel);
}

TEST(LineIndexTest, OnlyCrsAreEmptyLines) {
  DocumentText& s = Index("\r\r\r");
  EXPECT_EQ(s.LineCount, 3);
  EXPECT_EQ(s.LineStart[1], 1);
  EXPECT_EQ(s.LineStart[3], 3);
  EXPECT_EQ(s.LineStart[4], 4);
  EXPECT_EQ(s.LineStart[5], kSentinel);
  EXPECT_EQ(s.LineStart[7000], kSentinel);
}

TEST(LineIndexTest, LastLineWithoutCrCountsAndEndsAtTheText) {
  DocumentText& s = Index("ab\rcd");
  EXPECT_EQ(s.LineCount, 2);
  EXPECT_EQ(s.LineStart[2], 4);
  EXPECT_EQ(s.LineStart[3], 6);  // TextEnd + 1, as if a CR ended the text
  EXPECT_EQ(s.LineStart[4], kSentinel);
}

TEST(LineIndexTest, FullIndexPutsSentinelIntoTheLastEntry) {
  // Line k starts at k, so the end entry is 6999 and only entry 7000 is left for the sentinel.
  DocumentText& s = Index(std::string(6998, '\r'));
  EXPECT_EQ(s.LineCount, 6998);
  EXPECT_EQ(s.LineStart[6999], 6999);
  EXPECT_EQ(s.LineStart[7000], kSentinel);
}

TEST(LineIndexTest, BodyBeyondTheIndexIsCutAfterLine6998) {
  DocumentText& s = Index(std::string(7100, '\r') + "tail");
  EXPECT_EQ(s.LineCount, 6998);
  EXPECT_EQ(s.TextEnd, 6998);
  EXPECT_EQ(s.LineStart[7000], kSentinel);
}

TEST(LineIndexTest, StoredLengthOutsideTheBlockIsCut) {
  fixture::SetDocument("abc\r");
  fixture::SetStoredDocLength(0xFFFF);
  // 20000 characters plus one; a stored 0 likewise comes out as 2, one character.
  EXPECT_EQ(DocLength(), 20001);
  fixture::SetStoredDocLength(0);
  EXPECT_EQ(DocLength(), 2);
}

std::string Marker(int line) { return "\x0f" + std::to_string(line); }

TEST(MenuPickTest, FirstNineMarkersOfLines1To99AreRecorded) {
  std::string text = "#Head" + Marker(3) + "\r";  // not in the body
  for (int i = 0; i < 10; ++i) text += "item " + Marker(i + 1) + "\r";
  DocumentText& s = Index(text);
  ASSERT_EQ(Block().MenuPickCount, 9);
  EXPECT_EQ(DocChar(s, s.MenuPick[1]), kLinkMarker);
  // "item " takes five characters, so the marker is five past the line's start.
  EXPECT_EQ(s.MenuPick[1], s.LineStart[1] + 5);
  EXPECT_EQ(s.MenuPick[9], s.LineStart[9] + 5);
}

TEST(MenuPickTest, TwoMarkersInOneLineAreTwoPicks) {
  DocumentText& s = Index("a" + Marker(1) + " b" + Marker(1) + "\r");
  EXPECT_EQ(Block().MenuPickCount, 2);
  // The second marker follows a, marker, 1, blank and b, hence position 6.
  EXPECT_EQ(s.MenuPick[2], 6);
}

TEST(MenuPickTest, Line99CountsLine100DoesNot) {
  std::string lines98(98, '\r');
  Index(lines98 + Marker(1) + "\r");
  EXPECT_EQ(Block().MenuPickCount, 1);
  Index(lines98 + "\r" + Marker(1) + "\r");
  EXPECT_EQ(Block().MenuPickCount, 0);
}

// The index as defined, byte by byte: each CR ends a line, and a line is coded when it holds a
// link marker or a style code.
struct ReferenceIndex {
  // Entry 0 is filler so that lines count from 1, as in LineStart; both vectors grow together.
  std::vector<TextPos> starts{0, 1};
  std::vector<bool> coded{false, false};
};
ReferenceIndex IndexByteByByte(const std::string& body) {
  ReferenceIndex r;
  for (size_t i = 0; i < body.size(); ++i) {
    uint8_t c = static_cast<uint8_t>(body[i]);
    if (c == kCR) {
      // The CR at offset i has position i + 1, so the next line starts at i + 2.
      r.starts.push_back(static_cast<TextPos>(i + 2));
      r.coded.push_back(false);
    } else if (c == kLinkMarker || IsStyleCode(c)) {
      r.coded.back() = true;
    }
  }
  return r;
}

// The index is found many characters at a time: every line end and code is found wherever it
// lies in a stretch, beside the bytes just above and below the blank, high bytes and 7Fh, and
// at the text's last positions, where a stretch no longer fits.
TEST(LineIndexTest, FindsEveryLineEndAndCodeWhereverItLies) {
  const uint8_t neighbours[] = {' ', 0x21, 0x1F, 0x7F, 0x80, 0x9F, 0xA0, 0xDF, 0xE0, 0xFF, 'a'};
  const uint8_t codes[] = {kCR, kLinkMarker, kBoldOn, kItalicOff, kTab, 0x01};
  for (uint8_t neighbour : neighbours) {
    for (uint8_t code : codes) {
      std::string body;
      // Gaps of 0 to 39 shift each code against any fixed stretch width.
      for (size_t gap = 0; gap < 40; ++gap) {
        body.append(gap, static_cast<char>(neighbour));
        body += static_cast<char>(code);
        body += static_cast<char>(kCR);
      }
      for (size_t tail = 0; tail < 20; ++tail) {  // a code in each of the last positions
        std::string text = body + std::string(tail, static_cast<char>(neighbour)) + static_cast<char>(code) + "\r";
        DocumentText& s = Index(text);
        ReferenceIndex r = IndexByteByByte(text);
        // Two entries are not lines: the filler and the start after the final CR.
        ASSERT_EQ(s.LineCount, r.starts.size() - 2) << int{neighbour} << " " << int{code} << " " << tail;
        // Runs one past LineCount to check the end entry too.
        for (uint16_t k = 1; k <= s.LineCount + 1; ++k)
          ASSERT_EQ(s.LineStart[k], r.starts[k]) << "line " << k << ", " << int{neighbour} << " " << int{code};
        for (uint16_t k = 1; k <= s.LineCount; ++k)
          ASSERT_EQ(LineHasCodes(s, k), r.coded[k]) << "line " << k << ", " << int{neighbour} << " " << int{code};
      }
    }
  }
}

}  // namespace
