// The line index that tavrin writes before a larger text is the one the reader would build
// over it: the same entries, line count, code bits and menu picks, over texts with and
// without a header line, a last line without CR, empty lines, style codes and links.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/document_text.h"
#include "document/line_index.h"
#include "document/text_codes.h"
#include "tools/tavrin/reader_image.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// `lines` lines "Line n", CR ended, with `each` put into the lines whose number divides by 7.
std::string Lines(int lines, const std::string& each = "") {
  std::string text;
  for (int n = 1; n <= lines; ++n) text += "Line " + std::to_string(n) + (n % 7 == 0 ? each : "") + "\r";
  return text;
}

// A record over `text` as start-up makes one for a larger text.
DocumentText LargerRecord(const std::vector<uint8_t>& text) {
  DocumentText doc;
  doc.TextRef = text.data();
  doc.TextSize = doc.TextEnd = static_cast<TextPos>(text.size());
  doc.MaxLines = kLargerMaxLines;
  doc.StyleCodes = Block().StyleCodes;
  doc.Digits = Block().Digits;
  return doc;
}

bool Bit(const uint8_t* bits, uint32_t k) { return (bits[k >> 3] >> (k & 7) & 1) != 0; }

TEST(CarriedIndexTest, IsTheIndexTheReaderBuilds) {
  const std::string link =
                        "\x0f"
                        "12",
                    bold =
                        "\x06"
                        "b"
                        "\x05";
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"a header line and plain lines", "#Title\r" + Lines(7000)},
      {"no header line", Lines(7000)},
      {"the printer's flag", "pTitle\r" + Lines(7000)},
      {"a last line without CR", "#T\r" + Lines(7000) + "last"},
      {"empty lines", "#T\r" + std::string(7000, '\r')},
      {"style codes and links in every seventh line", "fT\r" + Lines(7100, bold + link)},
      {"links in lines 95 to 105: the picks of lines 1 to 99", "#T\r" + Lines(94) +
                                                                   [&] {
                                                                     std::string s;
                                                                     for (int n = 95; n <= 105; ++n)
                                                                       s += "L" + link + "\r";
                                                                     return s;
                                                                   }() +
                                                                   Lines(7000)},
      {"two links in line 1, ten in all", "#T\r" + link + link + "\r" + Lines(30, link) + Lines(7000)},
      {"a header line without CR", "#" + std::string(30000, 'x')},
      {"a header line only", "#Title\r"},
      {"a tab and a line feed are ordinary characters", "#T\r" + Lines(7000, "\t\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> text = Bytes(c.text);
    tavrin::LineIndexOfText carried = tavrin::CarriedLineIndex(text);

    std::vector<uint32_t> table(kLargerIndexEntries, 0x5A5A5A5A);
    DocumentText built = LargerRecord(text);
    built.IndexTable = table.data();
    ReadHeader(built);
    BuildLineIndex(built);
    ASSERT_EQ(carried.lines, built.LineCount);
    ASSERT_EQ(carried.entries.size(), carried.lines + 3u);
    for (uint32_t k = 0; k <= carried.lines + 2; ++k)
      ASSERT_EQ(carried.entries[k], built.LineStart[k]) << "entry " << k;
    ASSERT_EQ(carried.codes.size(), IndexCodeBytes(carried.lines));
    ASSERT_NE(built.CodedLines, nullptr);
    for (uint32_t k = 1; k <= carried.lines; ++k)
      ASSERT_EQ(Bit(carried.codes.data(), k), Bit(built.CodedLines, k)) << "line " << k;
    std::vector<TextPos> picks(built.MenuPick + 1, built.MenuPick + 1 + Block().MenuPickCount);

    // The same text opened with the index that came with it.
    EXPECT_TRUE(CarriedIndexFits(carried.entries.data(), carried.lines, static_cast<uint32_t>(text.size()),
                                 built.FirstTextPos));
    DocumentText taken = LargerRecord(text);
    taken.LineStart = carried.entries.data();
    taken.LineCount = static_cast<uint16_t>(carried.lines);
    ReadHeader(taken);
    BuildLineIndex(taken);
    EXPECT_EQ(taken.LineStart, carried.entries.data()) << "the carried index is kept";
    EXPECT_EQ(taken.LineCount, built.LineCount);
    EXPECT_EQ(taken.TextEnd, built.TextEnd);
    EXPECT_EQ(std::vector<TextPos>(taken.MenuPick + 1, taken.MenuPick + 1 + Block().MenuPickCount), picks);
  }
}

// The checks of a carried index against its text, entry by entry: each tampering that could
// put a position outside the text, or lines out of order, is refused.
TEST(CarriedIndexTest, AnIndexThatDoesNotFitItsTextIsRefused) {
  std::vector<uint8_t> text = Bytes("#T\r" + Lines(7000));
  const tavrin::LineIndexOfText good = tavrin::CarriedLineIndex(text);
  const uint32_t length = static_cast<uint32_t>(text.size()), n = good.lines, first = 4;
  ASSERT_TRUE(CarriedIndexFits(good.entries.data(), n, length, first));
  struct Tampering {
    const char* name;
    uint32_t entry, value;
  } tamperings[] = {
      {"the first sentinel", 0, 0},
      {"the last sentinel", n + 2, length + 1},
      {"the first line not at the body's start", 1, 5},
      {"the first line inside the header", 1, 1},
      {"a line before the one above it", 500, good.entries[499] - 1},
      {"a line where the one above it starts", 500, good.entries[499]},
      {"a line past the text", 600, length + 10},
      {"a line at the sentinel", 700, kLargerSentinelValue},
      {"the end short of the text", n + 1, length},
      {"the end past the text", n + 1, length + 2},
  };
  for (const Tampering& t : tamperings) {
    std::vector<uint32_t> entries = good.entries;
    entries[t.entry] = t.value;
    EXPECT_FALSE(CarriedIndexFits(entries.data(), n, length, first)) << t.name;
  }
  // A count that disagrees with the entries: their sentinels and end no longer stand there.
  std::vector<uint32_t> longer = good.entries;
  longer.push_back(kLargerSentinelValue);
  EXPECT_FALSE(CarriedIndexFits(longer.data(), n + 1, length, first)) << "a count one more";
  EXPECT_FALSE(CarriedIndexFits(good.entries.data(), n - 1, length, first)) << "a count one less";
  EXPECT_FALSE(CarriedIndexFits(good.entries.data(), n, length + 1, first)) << "a text one longer";
  EXPECT_FALSE(CarriedIndexFits(nullptr, n, length, first)) << "no entries";
  std::vector<uint32_t> tooMany(kLargerMaxLines + 4, kLargerSentinelValue);
  EXPECT_FALSE(CarriedIndexFits(tooMany.data(), kLargerMaxLines + 1, length, first))
      << "more lines than a reader takes";
}

// The check against its plain definition, over indexes with entries changed at random to
// values near the text's bounds, near their neighbours and anywhere in 32 bits.
TEST(CarriedIndexTest, TheCheckAgreesWithItsDefinition) {
  auto fits = [](const std::vector<uint32_t>& e, uint32_t n, uint32_t length, uint32_t first) {
    if (e[0] != kLargerSentinelValue || e[n + 2] != kLargerSentinelValue || e[1] != first || e[n + 1] != length + 1)
      return false;
    for (uint32_t k = 1; k <= n; ++k)
      if (!(e[k] < e[k + 1] && e[k] >= first && e[k] <= length)) return false;
    return true;
  };
  uint32_t seed = 20270103;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  std::vector<uint8_t> text = Bytes("#T\r" + Lines(300));
  const tavrin::LineIndexOfText good = tavrin::CarriedLineIndex(text);
  const uint32_t length = static_cast<uint32_t>(text.size()), n = good.lines;
  int refused = 0;
  for (int round = 0; round < 20000; ++round) {
    std::vector<uint32_t> e = good.entries;
    for (int changes = 1 + next() % 3; changes > 0; --changes) {
      uint32_t k = 1 + next() % n, r = next();
      switch (r % 6) {
        case 0: e[k] = r; break;
        case 1: e[k] = length + (r >> 8) % 5 - 2; break;
        case 2: e[k] = e[k - 1] + (r >> 8) % 3 - 1; break;
        case 3: e[k] = 0x80000000u + (r >> 8) % 5 - 2; break;
        case 4: e[k] = 0xFFFFFFFFu - (r >> 8) % 4; break;
        default: e[k] = e[k + 1] - (r >> 8) % 3 + 1; break;
      }
    }
    bool expected = fits(e, n, length, 4);
    ASSERT_EQ(CarriedIndexFits(e.data(), n, length, 4), expected) << "round " << round;
    refused += !expected;
  }
  EXPECT_GT(refused, 15000) << "the changes mostly break the index";
}

}  // namespace
