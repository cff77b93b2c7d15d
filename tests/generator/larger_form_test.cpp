// The larger form: a text that does not fit the block is written after the program with its
// trailer, found again by extract, and a text that fits is written in the block exactly as
// before, whatever viewer or reader it is copied from.
#include <gtest/gtest.h>

#include <cstring>

#include "document/larger_text.h"
#include "tests/generator/generator_fixture.h"
#include "tests/support/large_texts.h"
#include "tools/tavrin/reader_image.h"
#include "tools/tavrin/text_codes.h"

namespace {

// The stand-in viewer as an ELF program, which the larger form needs.
std::vector<uint8_t> ElfViewer() {
  std::vector<uint8_t> image = genfix::FakeViewer();
  const uint8_t elf[4] = {0x7F, 'E', 'L', 'F'};
  std::copy(elf, elf + 4, image.begin());
  return image;
}

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// A text as the generator makes it: the header line, then `body` with CR line ends.
std::vector<uint8_t> BlockText(const std::string& body) {
  std::string text = "fTitle\r" + body;
  for (char& c : text)
    if (c == '\n') c = '\r';
  return Bytes(text);
}

tavrin::BlockOptions Options() {
  tavrin::BlockOptions o;
  o.flag = 'f';
  o.margin = 1;
  o.status = 0x70, o.normal = 0x07, o.highlight = 0x0E;
  return o;
}

const DocumentBlock& BlockAt(const std::vector<uint8_t>& image) {
  return *reinterpret_cast<const DocumentBlock*>(image.data() + genfix::FakeViewerBlockStart());
}

uint32_t Little32(const std::vector<uint8_t>& image, size_t at) { return ReadLittle32(image.data() + at); }

TEST(LargerFormTest, ATextPastTheBlockFollowsTheProgramWithItsTrailer) {
  std::vector<uint8_t> viewer = ElfViewer(), image = viewer;
  std::vector<uint8_t> text = BlockText(largetext::ManualPage("GREP", largetext::kGrepSize));
  std::string why;
  ASSERT_TRUE(tavrin::MakeReaderImage(image, text, Options(), why)) << why;

  // The program, the line index, the text, the trailer.
  tavrin::LineIndexOfText index = tavrin::CarriedLineIndex(text);
  const size_t section = IndexSectionSize(viewer.size(), index.lines), textAt = viewer.size() + section;
  ASSERT_EQ(image.size(), textAt + text.size() + kTrailerSize) << "the file grows by the index, the text and 16 bytes";
  EXPECT_TRUE(std::equal(text.begin(), text.end(), image.begin() + static_cast<long>(textAt)));
  size_t trailer = image.size() - kTrailerSize;
  EXPECT_EQ(Little32(image, trailer), text.size());
  EXPECT_EQ(Little32(image, trailer + 4), textAt);
  EXPECT_EQ(std::memcmp(image.data() + trailer + 8, "TAVRTEXT", 8), 0);
  size_t footer = textAt - kIndexFooterSize, entries = IndexEntriesAt(viewer.size());
  EXPECT_EQ(Little32(image, footer), index.lines);
  EXPECT_EQ(Little32(image, footer + 4), viewer.size());
  EXPECT_EQ(std::memcmp(image.data() + footer + 8, "TAVRLINE", 8), 0);
  EXPECT_EQ(entries % 4, 0u);
  for (size_t at = viewer.size(); at < entries; ++at) EXPECT_EQ(image[at], 0) << "the padding before the entries";
  ASSERT_EQ(index.entries.size(), index.lines + 3u);
  for (size_t k = 0; k < index.entries.size(); ++k) ASSERT_EQ(Little32(image, entries + 4 * k), index.entries[k]) << k;
  EXPECT_TRUE(std::equal(index.codes.begin(), index.codes.end(),
                         image.begin() + static_cast<long>(entries + 4 * index.entries.size())));
  EXPECT_EQ(tavrin::ProgramSize(image), viewer.size()) << "the index is no part of the program";

  const DocumentBlock& b = BlockAt(image);
  EXPECT_EQ(b.DocLength[0] | b.DocLength[1] << 8, 0) << "DocLength 0 says the text follows the program";
  for (uint8_t c : b.DocText) ASSERT_EQ(c, ' ');
  EXPECT_EQ(b.FileAllowed, 1);
  EXPECT_EQ(b.LeftMargin, 1);
  EXPECT_EQ(b.BlockStatusColor, 0x70);
  EXPECT_EQ(b.BlockHighlightColor, 0x0E);
  // The program before and after the block is the viewer's, byte for byte.
  size_t start = genfix::FakeViewerBlockStart();
  EXPECT_TRUE(std::equal(viewer.begin(), viewer.begin() + static_cast<long>(start), image.begin()));
  EXPECT_TRUE(std::equal(viewer.begin() + static_cast<long>(start + kBlockSize), viewer.end(),
                         image.begin() + static_cast<long>(start + kBlockSize)));
  EXPECT_EQ(tavrin::CountMarks(image), 1);

  std::optional<size_t> found = tavrin::FindBlock(image, why);
  ASSERT_TRUE(found) << why;
  tavrin::StoredDocument stored = tavrin::ReadBlock(image, *found);
  EXPECT_TRUE(stored.larger);
  EXPECT_EQ(stored.text, text);
  EXPECT_TRUE(stored.fileAllowed);
  EXPECT_EQ(stored.margin, 1);
}

// A text that fits the block makes the same file as writing the block alone: nothing after
// the program, whether the viewer was a plain viewer or a reader with a larger text.
TEST(LargerFormTest, ATextThatFitsTheBlockIsWrittenInItByteForByte) {
  std::string fill;
  while (fill.size() + 80 <= 20000 - 7) fill += std::string(79, 'x') + "\n";
  fill += std::string(20000 - 7 - fill.size() - 1, 'y') + "\n";
  std::vector<uint8_t> text = BlockText(fill);
  ASSERT_EQ(text.size(), 20000u);

  std::vector<uint8_t> expected = ElfViewer();
  tavrin::WriteBlock(expected, genfix::FakeViewerBlockStart(), text, Options());

  std::vector<uint8_t> fromViewer = ElfViewer(), fromLarger = ElfViewer();
  std::string why;
  ASSERT_TRUE(tavrin::MakeReaderImage(fromViewer, text, Options(), why)) << why;
  EXPECT_EQ(fromViewer, expected);
  ASSERT_TRUE(tavrin::MakeReaderImage(fromLarger, BlockText(largetext::NumberedLines(8000)), Options(), why)) << why;
  ASSERT_TRUE(tavrin::HasLargerText(fromLarger));
  ASSERT_TRUE(tavrin::MakeReaderImage(fromLarger, text, Options(), why)) << why;
  EXPECT_EQ(fromLarger, expected) << "the reader's own larger text is dropped";
}

TEST(LargerFormTest, AReaderCopiedAsTheViewerTakesANewLargerText) {
  std::vector<uint8_t> first = ElfViewer(), direct = ElfViewer();
  std::vector<uint8_t> tar = BlockText(largetext::ManualPage("TAR", largetext::kTarSize));
  std::vector<uint8_t> find = BlockText(largetext::ManualPage("FIND", largetext::kFindSize));
  std::string why;
  ASSERT_TRUE(tavrin::MakeReaderImage(first, tar, Options(), why)) << why;
  ASSERT_TRUE(tavrin::MakeReaderImage(first, find, Options(), why)) << why;
  ASSERT_TRUE(tavrin::MakeReaderImage(direct, find, Options(), why)) << why;
  EXPECT_EQ(first, direct);
}

// A reader made before the index was carried (the text right after the program) still gives
// its text to extract, and as a viewer it is cut at its text, as a reader with an index is cut
// at its index.
TEST(LargerFormTest, AReaderWithoutACarriedIndexIsReadAndCopiedAsBefore) {
  std::vector<uint8_t> text = BlockText(largetext::ManualPage("TAR", largetext::kTarSize));
  std::vector<uint8_t> old = ElfViewer();
  tavrin::WriteLargerForm(old, genfix::FakeViewerBlockStart(), text, Options(), false);
  ASSERT_EQ(old.size(), ElfViewer().size() + text.size() + kTrailerSize);
  EXPECT_FALSE(tavrin::CarriedIndexStart(old));
  EXPECT_EQ(tavrin::ProgramSize(old), ElfViewer().size());
  std::string why;
  std::optional<size_t> found = tavrin::FindBlock(old, why);
  ASSERT_TRUE(found) << why;
  EXPECT_EQ(tavrin::ReadBlock(old, *found).text, text);

  std::vector<uint8_t> find = BlockText(largetext::ManualPage("FIND", largetext::kFindSize)), direct = ElfViewer();
  ASSERT_TRUE(tavrin::MakeReaderImage(old, find, Options(), why)) << why;
  ASSERT_TRUE(tavrin::MakeReaderImage(direct, find, Options(), why)) << why;
  EXPECT_EQ(old, direct);
  EXPECT_EQ(tavrin::CarriedIndexStart(direct), ElfViewer().size());
}

// More lines than the block's index holds take the larger form, however few characters.
TEST(LargerFormTest, ManyShortLinesTakeTheLargerForm) {
  std::vector<uint8_t> image = ElfViewer();
  std::vector<uint8_t> text = BlockText(std::string(6999, '\n'));
  ASSERT_LT(text.size(), 20000u);
  std::string why;
  ASSERT_TRUE(tavrin::MakeReaderImage(image, text, Options(), why)) << why;
  EXPECT_TRUE(tavrin::HasLargerText(image));

  std::vector<uint8_t> fits = ElfViewer();
  ASSERT_TRUE(tavrin::MakeReaderImage(fits, BlockText(std::string(6998, '\n')), Options(), why)) << why;
  EXPECT_FALSE(tavrin::HasLargerText(fits));
  EXPECT_EQ(fits.size(), ElfViewer().size());
}

TEST(LargerFormTest, AViewerThatIsNoElfProgramTakesOnlyABlockText) {
  std::vector<uint8_t> image = genfix::FakeDosViewer(), before = image;  // a .COM
  std::string why;
  EXPECT_FALSE(tavrin::MakeReaderImage(image, BlockText(largetext::NumberedLines(7000)), Options(), why));
  EXPECT_EQ(why,
            "this viewer holds only a text that fits its block (20000 characters, 6998 lines); a POSIX viewer "
            "takes a larger one");
  EXPECT_EQ(image, before);
}

// A file whose trailer was cut off, or whose text was cut short, has no text to read: the block
// is refused rather than read from the wrong bytes.
TEST(LargerFormTest, ACutFileIsRefused) {
  std::vector<uint8_t> image = ElfViewer();
  std::string why;
  ASSERT_TRUE(tavrin::MakeReaderImage(image, BlockText(largetext::NumberedLines(7000)), Options(), why)) << why;
  const std::string refused =
      "the bytes around the locator mark are not a document block: its text is kept after the program, and the "
      "file ends without it";

  std::vector<uint8_t> noTrailer(image.begin(), image.end() - kTrailerSize);
  EXPECT_FALSE(tavrin::FindBlock(noTrailer, why));
  EXPECT_EQ(why, refused);

  std::vector<uint8_t> shortText = image;  // a byte of the text gone: the offset no longer holds
  shortText.erase(shortText.end() - kTrailerSize - 5);
  EXPECT_FALSE(tavrin::HasLargerText(shortText));
  EXPECT_FALSE(tavrin::FindBlock(shortText, why));
  EXPECT_EQ(why, refused);

  std::vector<uint8_t> tooLong = image;  // a length past the limit is no trailer
  size_t trailer = tooLong.size() - kTrailerSize;
  tooLong[trailer + 2] = 0x20;
  EXPECT_FALSE(tavrin::HasLargerText(tooLong));
}

}  // namespace
