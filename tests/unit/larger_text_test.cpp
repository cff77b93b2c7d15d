// A document in the larger form, as the host gives it: the line index over 65000 lines and
// a mebibyte, paging and End with the five-digit line number, links and menu picks to the
// last lines, search and Repeat to the last line with its highlight, printing and export
// with their page numbers, and the notice of a reader whose text is gone.
#include <gtest/gtest.h>

#include <functional>

#include "host/script/script_host.h"
#include "machine/key_codes.h"
#include "screen/colors.h"
#include "tests/support/document_fixture.h"
#include "tests/support/print_streams.h"
#include "tests/support/reader_run.h"

namespace {

using reader::Find;
using reader::Press;
using reader::PressExtended;
using reader::RunToEnd;

// "Line n" for n = 1 to lines, CR ended, after the header line.
std::string Lines(int lines, const std::string& header = "#Larger\r") { return fixture::NumberedLines(lines, header); }

// Lines of 79 characters, each beginning with its number, to about `size` characters.
std::string Filled(size_t size, const std::string& header = "#Larger\r") {
  std::string text = header;
  for (int n = 1; text.size() + 80 <= size; ++n) {
    std::string line = "L" + std::to_string(n) + " ";
    text += line + std::string(79 - line.size(), 'x') + "\r";
  }
  return text;
}

std::string Row(int row) { return script::RowText(row); }

// Row 25 without the position fields (columns 1 to 7 and 75 to 80).
std::string CommandKeys() { return Row(25).substr(7, 67); }

TEST(LargerIndexTest, IndexesSixtyFiveThousandLines) {
  std::string text = Lines(65000);
  reader::OpenLarger(text);
  RunToEnd();
  const ViewerState& s = script::State();
  EXPECT_EQ(s.LineCount, 65000);
  EXPECT_EQ(s.FirstTextPos, 9u);
  EXPECT_EQ(s.TextEnd, text.size());
  EXPECT_EQ(s.LineStart[1], 9u);
  EXPECT_EQ(s.LineStart[65000], text.rfind("Line 65000\r") + 1);
  EXPECT_EQ(s.LineStart[65001], text.size() + 1);
  EXPECT_GT(s.LineStart[65002], text.size() + 1) << "the sentinel lies past the text";
}

TEST(LargerIndexTest, ALineBeyondTheLimitIsCutAsTheBlocksIs) {
  std::string text = Lines(65001);
  reader::OpenLarger(text);
  RunToEnd();
  EXPECT_EQ(script::State().LineCount, 65000);
  EXPECT_EQ(script::State().TextEnd, text.rfind("Line 65001\r")) << "the text ends with line 65000's CR";
}

TEST(LargerIndexTest, IndexesAMebibyte) {
  std::string text = Filled(1048576);
  text += std::string(1048576 - text.size() - 1, 'y') + "\r";
  ASSERT_EQ(text.size(), 1048576u);
  reader::OpenLarger(text);
  PressExtended(keys::kEnd);
  RunToEnd();
  const ViewerState& s = script::State();
  EXPECT_EQ(s.TextEnd, 1048576u);
  EXPECT_EQ(s.LineStart[s.LineCount + 1], 1048577u);
  EXPECT_EQ(Row(24), std::string(7, 'y') + std::string(73, ' '));
  EXPECT_EQ(Row(23).substr(0, 7), "L13107 ");
}

// The number of the page's last row takes columns 75 to 79 when it has five digits; the rest
// of the command line is the one of every reader.
TEST(LargerPageTest, EndShowsTheLastLineAndItsFiveDigitNumber) {
  reader::Open(Lines(100));
  RunToEnd();
  std::string keys = CommandKeys();

  reader::OpenLarger(Lines(65000));
  PressExtended(keys::kEnd);
  RunToEnd();
  EXPECT_EQ(Row(24), "Line 65000" + std::string(70, ' '));
  EXPECT_EQ(Row(2).substr(0, 10), "Line 64978");
  EXPECT_EQ(Row(25).substr(0, 7), " End   ");
  EXPECT_EQ(Row(25).substr(74, 6), "65000 ");
  // The tail stands one column further left (the blank after "Hm/End," goes) so that a blank
  // parts "quit" from the five digits.
  EXPECT_EQ(CommandKeys(), keys.substr(0, 57) + keys.substr(58) + " ");
  for (int col = 75; col <= 79; ++col) EXPECT_EQ(script::AttrAt(col, 25), Colors.StatusColor) << col;
}

// Row 25 whole, at the last line of texts around the five-digit numbers.
TEST(LargerPageTest, ABlankPartsTheCommandLineFromTheNumber) {
  const std::string four = " End             <F>ind, <R>epeat, F1: Help, \x18/\x19,PgUp/Dn,Hm/End, Esc: quit";
  const std::string five = " End             <F>ind, <R>epeat, F1: Help, \x18/\x19,PgUp/Dn,Hm/End,Esc: quit ";
  struct {
    int lines;
    std::string row;
  } cases[] = {
      {9977, four + " 9977 "},  // the largest text of four-digit numbers
      {9999, five + " 9999 "},
      {10000, five + "10000 "},
      {65000, five + "65000 "},
  };
  for (const auto& c : cases) {
    reader::OpenLarger(Lines(c.lines));
    PressExtended(keys::kEnd);
    RunToEnd();
    EXPECT_EQ(Row(25), c.row) << c.lines << " lines";
  }
}

TEST(LargerPageTest, PagingAcrossTenThousandKeepsTheCommandLine) {
  reader::OpenLarger(Lines(20000));
  for (int i = 0; i < 454; ++i) PressExtended(keys::kPgDn);  // 22 lines a page: top line 9989
  RunToEnd();
  EXPECT_EQ(Row(2).substr(0, 10), "Line 9989 ");
  EXPECT_EQ(Row(25).substr(74, 6), "10011 ");
  EXPECT_EQ(Row(25).substr(0, 7), " More..");

  reader::OpenLarger(Lines(20000));
  for (int i = 0; i < 454; ++i) PressExtended(keys::kPgDn);
  PressExtended(keys::kPgUp);
  RunToEnd();
  EXPECT_EQ(Row(25).substr(74, 6), " 9989 ") << "four digits again, where they always stand";
  EXPECT_EQ(Row(24).substr(0, 10), "Line 9989 ");
}

// A text that fits the block: every cell of the command line as before, with the block's
// largest line number.
TEST(LargerPageTest, ABlockTextKeepsTheFourDigitField) {
  reader::Open("#Block\r" + std::string(6998, '\r'));
  PressExtended(keys::kEnd);
  RunToEnd();
  EXPECT_EQ(script::State().LineCount, 6998);
  EXPECT_EQ(Row(25).substr(74, 6), " 6998 ");
}

TEST(LargerLinkTest, LinksAndMenuPicksReachTheLastLines) {
  std::string text =
      "#Larger\r1\x0f"
      "64999 last but one\r2\x0f"
      "123 early\r";
  for (int n = 3; n <= 65000; ++n) text += "Line " + std::to_string(n) + "\r";
  reader::OpenLarger(text);
  PressExtended(keys::kAlt1);
  RunToEnd();
  EXPECT_EQ(Row(2).substr(0, 11), "Line 64999 ");
  EXPECT_EQ(Row(25).substr(74, 6), "65021 ");

  PressExtended(keys::kHome);
  Press('1');
  RunToEnd();
  EXPECT_EQ(Row(2).substr(0, 11), "Line 64999 ") << "the digit key on the page";

  std::string far = "#Larger\r";
  for (int n = 1; n < 40000; ++n) far += "Line " + std::to_string(n) + "\r";
  far +=
      "back 3\x0f"
      "2\r";
  reader::OpenLarger(far);
  PressExtended(keys::kEnd);
  Press('3');
  RunToEnd();
  EXPECT_EQ(Row(2).substr(0, 7), "Line 2 ") << "a link in line 40000 leads back";
  EXPECT_TRUE(reader::Messages().empty());
}

struct HitSeen {
  uint16_t hitLine;
  TextPos lastHitPos;
  std::string row12;
  uint8_t attr13, attr18, attr12;
};

TEST(LargerFindTest, FindsAWordInTheLastLineAndRepeatsToTheEnd) {
  std::string text = Filled(1040000);
  int last = static_cast<int>(std::count(text.begin(), text.end(), '\r'));  // with the header line
  text += "the closing needle\rand one more needle\r";
  reader::OpenLarger(text);
  // What the screen shows when the program waits for R, for the second R, and after it.
  std::vector<HitSeen> seen;
  script::SetOnKeyWait([&] {
    size_t pending = script::PendingKeys();
    if (pending <= 2 && seen.size() < 3 - pending) {
      const ViewerState& s = script::State();
      seen.push_back(
          {s.HitLine, s.LastHitPos, Row(12), script::AttrAt(13, 12), script::AttrAt(18, 12), script::AttrAt(12, 12)});
    }
  });
  Find("needle");
  Press('R');
  Press('R');
  RunToEnd();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].hitLine, last);
  EXPECT_EQ(seen[0].lastHitPos, text.find("needle\r") + 6);
  EXPECT_EQ(seen[0].row12, "the closing needle" + std::string(62, ' '));
  EXPECT_EQ(seen[0].attr13, 0x1A) << "the hit's first letter";
  EXPECT_EQ(seen[0].attr18, 0x1A) << "the hit's last letter";
  EXPECT_EQ(seen[0].attr12, Colors.NormalColor);
  EXPECT_EQ(seen[1].hitLine, last + 1);
  EXPECT_EQ(seen[1].lastHitPos, text.size() - 1);
  EXPECT_EQ(seen[1].row12, "and one more needle" + std::string(61, ' '));
  ASSERT_EQ(reader::Messages().size(), 1u);
  EXPECT_EQ(reader::Messages()[0], "    NOT FOUND   ");
  EXPECT_EQ(seen[2].hitLine, last + 1) << "a Repeat that finds nothing leaves the last hit";
}

// The whole of 65000 lines on the printer: every page with its number, 54 lines each.
TEST(LargerPrintTest, PrintsEveryPageWithItsNumber) {
  script::Reset();
  fixture::SetLargerDocument(Lines(65000, "pLarger\r"));
  script::QueueText("PW\rNY");
  ASSERT_EQ(script::RunProgram(), -1);
  std::string expected = printfx::PageLengthCommand(66);
  int page = 1, line = 1;
  for (; line + 54 <= 65000; line += 54, ++page)
    expected += printfx::Header(page) + printfx::NumberedLines(line, line + 53) + "\f";
  expected += printfx::Header(page) + printfx::NumberedLines(line, 65000) + printfx::LineEnds(60 - (65000 - line + 1));
  EXPECT_EQ(page, 1204);
  EXPECT_TRUE(script::PrinterBytes() == expected)
      << "the stream differs; its size " << script::PrinterBytes().size() << " for " << expected.size();
}

TEST(LargerPrintTest, ExportsEveryLine) {
  printfx::ScratchDirectory dir;
  script::Reset();
  fixture::SetLargerDocument(Lines(65000, "fLarger\r"));
  script::QueueText("PFWYout.txt\r");
  ASSERT_EQ(script::RunProgram(), -1);
  EXPECT_TRUE(dir.Read("out.txt") == printfx::NumberedLines(1, 65000)) << "the export differs";
}

// Every cell and colour of the screen, and the state's position, each time the program waits
// for a key.
std::vector<std::string> ScreensOf(const std::function<void()>& open, const std::string& keys) {
  open();
  std::vector<std::string> screens;
  script::SetOnKeyWait([&] {
    std::string screen = std::to_string(script::State().BottomLine) + "/" + std::to_string(script::State().LineCount);
    for (int row = 1; row <= 25; ++row) {
      screen += Row(row);
      for (int column = 1; column <= 80; ++column) screen += static_cast<char>(script::AttrAt(column, row));
    }
    screens.push_back(screen);
  });
  for (char c : keys) {
    if (c == '^')
      PressExtended(keys::kEnd);
    else if (c == '~')
      PressExtended(keys::kHome);
    else if (c == '!')
      PressExtended(keys::kAlt1);
    else if (c == '@')
      PressExtended(keys::AltDigit(2));
    else if (c == '>')
      PressExtended(keys::kPgDn);
    else if (c == 'v')
      PressExtended(keys::kDown);
    else
      Press(static_cast<uint8_t>(c));
  }
  RunToEnd();
  script::SetOnKeyWait(nullptr);
  return screens;
}

// A text read with the index that came with it shows what the one built at start-up shows:
// paging, End, menu picks and links, search over lines with and without codes, Repeat.
TEST(LargerStartTest, ACarriedIndexShowsWhatTheBuiltOneShows) {
  std::string text =
      "fLarger\r1\x0f"
      "19990 to the end\r";
  for (int n = 2; n <= 20000; ++n)
    text += (n % 97 == 0 ? "\x06"
                           "bold\x05 needle "
                         : "Line ") +
            std::to_string(n) +
            (n == 150 ? " \x0f"
                        "3"
                      : "") +
            "\r";
  text += "last needle";  // no CR
  const std::string keys = std::string("^~>v!~@") + "FNEEDLE\r" + "RRR" + "^" + "FLAST\r";
  std::vector<uint32_t> entries;
  std::vector<uint8_t> codes;
  uint32_t lines = 0;
  std::vector<std::string> built = ScreensOf([&] { reader::OpenLarger(text); }, keys);
  const TextPos* builtTable = script::State().LineStart;
  {
    const ViewerState& s = script::State();
    lines = s.LineCount;
    entries.assign(s.LineStart, s.LineStart + lines + 3);
    ASSERT_NE(s.CodedLines, nullptr);
    codes.assign(s.CodedLines, s.CodedLines + IndexCodeBytes(lines));
  }
  ASSERT_EQ(lines, 20001u);
  std::vector<std::string> carried = ScreensOf(
      [&] {
        reader::OpenLarger(text);
        script::SetCarriedIndex(entries, lines, codes);
      },
      keys);
  EXPECT_NE(script::State().LineStart, builtTable) << "the carried index is read where the host has it";
  ASSERT_EQ(carried.size(), built.size());
  for (size_t i = 0; i < built.size(); ++i) EXPECT_TRUE(carried[i] == built[i]) << "screen " << i;

  // One entry out of order: the notice of a missing document, as for a damaged trailer.
  entries[100] = entries[99];
  reader::OpenLarger(text);
  script::SetCarriedIndex(entries, lines, codes);
  RunToEnd();
  std::string page;
  for (int row = 2; row <= 24; ++row) page += Row(row);
  EXPECT_NE(page.find("missing"), std::string::npos) << page;
}

TEST(LargerStartTest, AMissingTextShowsANoticeInstead) {
  script::Reset();
  fixture::SetLargerDocument("");
  script::SetLargerText("", false);
  RunToEnd();
  EXPECT_NE(Row(1).find("Tavrin reader"), std::string::npos) << Row(1);
  std::string page;
  for (int row = 2; row <= 24; ++row) page += Row(row);
  EXPECT_NE(page.find("missing"), std::string::npos) << page;
}

}  // namespace

namespace {

// The search as defined, on text without codes: forward only, a character that breaks a
// partial match is not tried again as a start; letters match in either case. The end and the
// start of the first match, or {0, 0}.
std::pair<size_t, size_t> FirstMatch(const std::string& text, size_t from, const std::string& key) {
  size_t k = 0, start = 0;
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
  for (size_t p = from; p <= text.size(); ++p) {
    if (upper(text[p - 1]) == upper(key[k])) {
      if (k == 0) start = p;
      if (++k == key.size()) return {p, start};
    } else {
      k = 0;
    }
  }
  return {0, 0};
}

// Texts of few letters, where partial matches, broken starts and keys that overlap themselves
// are everywhere: the search's hit agrees with the definition in every case, in the block and
// in the larger form.
TEST(LargerFindTest, AgreesWithTheDefinitionOnTextsWithoutCodes) {
  uint32_t seed = 20261226;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  const char letters[] = "aAbB \r\t";
  for (int round = 0; round < 300; ++round) {
    std::string body;
    size_t length = 20 + next() % (round % 10 == 0 ? 30000 : 300);
    for (size_t i = 0; i < length; ++i) body += letters[next() % (sizeof letters - 1)];
    body += "\r";
    std::string key;
    for (size_t i = 0, n = 1 + next() % 5; i < n; ++i) key += "abAB"[next() % 4];
    std::string text = "#T\r" + body;
    std::pair<size_t, size_t> want = FirstMatch(text, 4, key);
    bool larger = text.size() > 20000;
    if (larger) {
      reader::OpenLarger(text);
    } else {
      reader::Open(text);
    }
    Find(key);
    RunToEnd();
    const ViewerState& s = script::State();
    SCOPED_TRACE("round " + std::to_string(round) + ", key " + key + ", " + std::to_string(text.size()) +
                 " characters");
    if (want.first == 0) {
      EXPECT_EQ(s.HitLine, 0);
      EXPECT_EQ(reader::Messages().size(), 1u);
    } else {
      EXPECT_EQ(s.LastHitPos, want.first);
      EXPECT_EQ(s.HitStart, want.second);
      EXPECT_EQ(s.HitLine, static_cast<uint16_t>(std::count(text.begin(), text.begin() + want.first, '\r')));
    }
  }
}

}  // namespace
