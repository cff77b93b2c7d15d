// Finding the block in a viewer file, refusing files that do not hold exactly one, and
// writing a document into a copy.
#include "tools/tavrin/reader_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "tests/generator/generator_fixture.h"
#include "tools/tavrin/text_codes.h"

namespace {

using tavrin::FindBlock;

// The undamaged viewer must pass first: the refusals below mean something only because the same
// image is accepted before its damage.
TEST(FindBlockTest, FindsTheShippedBlock) {
  std::string why;
  std::optional<size_t> start = FindBlock(genfix::FakeViewer(), why);
  ASSERT_TRUE(start) << why;
  EXPECT_EQ(*start, genfix::FakeViewerBlockStart());
}

// One way to spoil a good viewer and the exact reason FindBlock must then give. The damage is a
// plain function that changes the image in place; block is the offset at which the document block
// starts.
struct DamageCase {
  const char* name;
  void (*damage)(std::vector<uint8_t>& image, size_t block);
  std::string why;
};

class RefusedViewerTest : public ::testing::TestWithParam<DamageCase> {};

// Each row damages a fresh copy of the image, so no damage carries over into the next. The reason
// is compared in full, which shows that the intended check refused the file and not an earlier
// one.
TEST_P(RefusedViewerTest, Refuses) {
  std::vector<uint8_t> image = genfix::FakeViewer();
  GetParam().damage(image, genfix::FakeViewerBlockStart());
  std::string why;
  EXPECT_FALSE(FindBlock(image, why));
  EXPECT_EQ(why, GetParam().why);
}

// The copy goes behind the end of the image, so the real block stays whole and only the number of
// marks is wrong. The offset has no use here but belongs to the signature the table needs.
void SecondMark(std::vector<uint8_t>& image, size_t) {
  image.insert(image.end(), tavrin::kLocatorMark.begin(), tavrin::kLocatorMark.end());
}
// One changed byte inside the mark is enough: nothing matches any more, and the search ends before
// any field of the block is looked at.
void NoMark(std::vector<uint8_t>& image, size_t block) { image[block + kLocatorOffset + 3] = 'Y'; }
// Flipping a bit makes the byte differ whatever it held. The mark stays intact here and in the
// damages that follow, so the refusal has to come from a check made after the mark was found.
void StyleSet(std::vector<uint8_t>& image, size_t block) { image[block + offsetof(DocumentBlock, StyleCodes)] ^= 1; }
void DigitSet(std::vector<uint8_t>& image, size_t block) { image[block + offsetof(DocumentBlock, Digits) + 7] = 0; }
void EditableSet(std::vector<uint8_t>& image, size_t block) {
  image[block + offsetof(DocumentBlock, EditableChars) + 11] = 0xFF;
}
// The length is stored low byte first: 0x22 + 0x4E * 256 = 34 + 19968 = 20002.
void LongText(std::vector<uint8_t>& image, size_t block) {
  image[block + offsetof(DocumentBlock, DocLength)] = 0x22;  // 20002
  image[block + offsetof(DocumentBlock, DocLength) + 1] = 0x4E;
}
// The stored length is one more than the number of text bytes (WriteBlockTest stores 6 for 5
// bytes), so 1 would stand for a text of no bytes.
void NoText(std::vector<uint8_t>& image, size_t block) {
  image[block + offsetof(DocumentBlock, DocLength)] = 1;
  image[block + offsetof(DocumentBlock, DocLength) + 1] = 0;
}
void MenuCount(std::vector<uint8_t>& image, size_t block) {
  image[block + offsetof(DocumentBlock, MenuPickCount)] = 10;
}
// Cuts the file inside the block but behind the mark: the mark is still found, and only then does
// the block turn out not to fit into the file.
void CutShort(std::vector<uint8_t>& image, size_t block) { image.resize(block + 20000); }

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedViewerTest,
    ::testing::Values(
        DamageCase{"two_marks", SecondMark, "the locator mark occurs 2 times; a viewer holds it once"},
        DamageCase{"no_mark", NoMark, "no locator mark: this is not a Tavrin viewer or reader"},
        DamageCase{"style_set", StyleSet,
                   "the bytes around the locator mark are not a document block: the style-code set differs"},
        DamageCase{"digit_set", DigitSet,
                   "the bytes around the locator mark are not a document block: the digit set differs"},
        DamageCase{"editable_set", EditableSet,
                   "the bytes around the locator mark are not a document block: the set of editable characters "
                   "differs"},
        DamageCase{"long_text", LongText,
                   "the bytes around the locator mark are not a document block: its text length 20002 is out of "
                   "range"},
        DamageCase{"no_text", NoText,
                   "the bytes around the locator mark are not a document block: its text length 1 is out of range"},
        DamageCase{"menu_count", MenuCount,
                   "the bytes around the locator mark are not a document block: its menu-pick count is out of "
                   "range"},
        DamageCase{"cut_short", CutShort,
                   "the locator mark stands too near the edge of the file for a document block around it"}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// Writes into one copy of the viewer and checks three things: the fields that should change, the
// bytes around them that should not, and that ReadBlock gets the same document back.
TEST(WriteBlockTest, WritesTextLengthMarginColoursAndFlags) {
  std::vector<uint8_t> image = genfix::FakeViewer();
  // Kept untouched, to compare the bytes outside the block with afterwards.
  std::vector<uint8_t> before = image;
  size_t start = genfix::FakeViewerBlockStart();
  tavrin::BlockOptions o;
  o.flag = 'f';
  o.margin = 3;
  // Three different values, so that a colour written into the wrong field shows.
  o.status = 0x70, o.normal = 0x07, o.highlight = 0x0E;
  // The text brings its own header line, "fT" up to the first CR; the body after it is one line.
  std::vector<uint8_t> text = {'f', 'T', '\r', 'a', '\r'};
  tavrin::WriteBlock(image, start, text, o);

  const DocumentBlock* b = reinterpret_cast<const DocumentBlock*>(image.data() + start);
  EXPECT_EQ(std::memcmp(b->DocText, text.data(), text.size()), 0);
  // The room behind the text is filled with blanks, looked at here right after the 5 text bytes
  // and at the very last place, so nothing of an earlier, longer text can remain there.
  EXPECT_EQ(b->DocText[5], ' ');
  EXPECT_EQ(b->DocText[kDocTextSize - 1], ' ');
  // Low byte first, and one more than the 5 bytes of the text.
  EXPECT_EQ(b->DocLength[0] | b->DocLength[1] << 8, 6);
  EXPECT_EQ(b->LeftMargin, 3);
  EXPECT_EQ(b->BlockStatusColor, 0x70);
  EXPECT_EQ(b->BlockNormalColor, 0x07);
  EXPECT_EQ(b->BlockHighlightColor, 0x0E);
  // The flag 'f' allows writing to a file and leaves printing off.
  EXPECT_EQ(b->FileAllowed, 1);
  EXPECT_EQ(b->PrintAllowed, 0);
  // Nothing outside the fields changes.
  EXPECT_TRUE(std::equal(image.begin(), image.begin() + static_cast<long>(start), before.begin()));
  // Together with the comparison above, this covers all bytes before the block and all behind it.
  EXPECT_TRUE(std::equal(image.begin() + static_cast<long>(start + kBlockSize), image.end(),
                         before.begin() + static_cast<long>(start + kBlockSize)));
  // These 84 - 8 = 76 bytes begin at the style-code set, which FindBlock compares; had the write
  // changed that set, the made file would be refused as a viewer.
  EXPECT_EQ(std::memcmp(b->StyleCodes, gDocumentBlock.StyleCodes, 84 - 8), 0);
  // The mark must still occur exactly once, or the document could not be found again for
  // extraction.
  EXPECT_EQ(tavrin::CountMarks(image), 1);

  // Reading undoes the storing: the length is taken back to 5 bytes, so neither the extra one nor
  // the blanks show up in the text.
  tavrin::StoredDocument stored = tavrin::ReadBlock(image, start);
  EXPECT_EQ(stored.text, text);
  EXPECT_EQ(stored.margin, 3);
  EXPECT_TRUE(stored.fileAllowed);
  EXPECT_EQ(stored.status, 0x70);
}

// The marks and the line ends found by memchr against a plain count, on chosen images (a
// mark at either edge, overlapping starts, a mark cut by the end) and random ones.
TEST(FindMarksTest, CountsAsAPlainSearchDoes) {
  const std::vector<uint8_t> mark(tavrin::kLocatorMark.begin(), tavrin::kLocatorMark.end());
  // The slow count that serves as the measure: it tries each offset, so overlapping starts are
  // seen as well. The bound adds to at instead of subtracting from the image size, which is
  // unsigned and would wrap for an image shorter than the mark.
  auto plain = [&](const std::vector<uint8_t>& image) {
    int n = 0;
    for (size_t at = 0; at + mark.size() <= image.size(); ++at)
      n += std::equal(mark.begin(), mark.end(), image.begin() + static_cast<long>(at));
    return n;
  };
  std::vector<std::vector<uint8_t>> images = {{}, mark, {5, 'Z', 'Z', 'Z', 'Z'}, {5, 5, 'Z', 'Z', 'Z', 'Z', 'Z'}};
  std::vector<uint8_t> twice = mark;
  twice.insert(twice.end(), mark.begin(), mark.end());
  images.push_back(twice);
  std::vector<uint8_t> cut = {1, 2, 3};
  // Leaves out the last byte of the mark, so the image ends in the middle of a match that must not
  // count.
  cut.insert(cut.end(), mark.begin(), mark.end() - 1);
  images.push_back(cut);
  // The fixed seed gives the same images on each run, so a failure can be repeated.
  std::mt19937 random(30);
  for (int i = 0; i < 300; ++i) {
    std::vector<uint8_t> image(random() % 200);
    // Only 5, 'Z' and '[' occur, which makes beginnings of a mark that break off frequent.
    for (uint8_t& b : image) b = random() % 4 == 0 ? 5 : static_cast<uint8_t>('Z' + random() % 2);
    for (int k = static_cast<int>(random() % 3); k > 0 && image.size() >= mark.size(); --k)
      std::copy(mark.begin(), mark.end(), image.begin() + static_cast<long>(random() % (image.size() - 5)));
    images.push_back(image);
  }
  // The expected number comes from the plain count and not from the number of marks copied in,
  // because a second copy can overwrite part of the first.
  for (const std::vector<uint8_t>& image : images) EXPECT_EQ(tavrin::CountMarks(image), plain(image));
}

TEST(BodyLinesTest, CountsAsAPlainCountDoes) {
  // The measure for BodyLines: skip the header line if there is one, count the CRs behind it, and
  // add a last line that has no CR. For {'#', 'a', 13, 'b'} the body starts at 3, holds no CR and
  // ends in 'b', which makes 1 line.
  auto plain = [](const std::vector<uint8_t>& text) {
    size_t from = 0;
    if (!text.empty() && (text[0] == '#' || text[0] == 'p' || text[0] == 'f')) {
      while (from < text.size() && text[from] != kCR) ++from;
      // Steps over the CR. For a header without one, from ends up past the size, so the loop and
      // the test below both find no body and the count is 0.
      ++from;
    }
    long lines = 0;
    for (size_t i = from; i < text.size(); ++i) lines += text[i] == kCR;
    // The first condition also keeps back() from being called on an empty text.
    if (from < text.size() && text.back() != kCR) ++lines;
    return lines;
  };
  std::vector<std::vector<uint8_t>> texts = {{}, {13}, {'#'}, {'#', 13}, {'#', 'a', 13, 'b'}, {'a', 13, 13, 'b', 13}};
  std::mt19937 random(30);
  for (int i = 0; i < 300; ++i) {
    std::vector<uint8_t> text(random() % 120);
    // One byte in five is a CR and three of the four other choices can open a header, so texts
    // with and without a header both come up, as do empty lines.
    for (uint8_t& b : text) b = random() % 5 == 0 ? 13 : static_cast<uint8_t>("#pfa"[random() % 4]);
    texts.push_back(text);
  }
  for (const std::vector<uint8_t>& text : texts) EXPECT_EQ(tavrin::BodyLines(text), plain(text));
}

}  // namespace
