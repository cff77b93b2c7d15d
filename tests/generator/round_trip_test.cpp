// Make, then extract: the document comes back in the notation, and making the extracted text
// again gives the same block text, byte for byte.
#include <gtest/gtest.h>

#include "tests/generator/generator_fixture.h"
#include "tools/tavrin/extract.h"
#include "tools/tavrin/reader_image.h"

namespace {

using tavrin::Encoding;

// The block of a fake viewer after the text was written into it, read back.
tavrin::StoredDocument StoreAndRead(const std::vector<uint8_t>& text, const tavrin::BlockOptions& options) {
  // The checks here are EXPECT and not ASSERT, because a gtest ASSERT returns without a value and
  // so cannot stand in a function that returns one. After a failed search the failure is already
  // recorded and the reading goes on from offset 0.
  std::vector<uint8_t> image = genfix::FakeViewer();
  std::string why;
  EXPECT_TRUE(tavrin::MakeReaderImage(image, text, options, why)) << why;
  // The start is searched for again in the made image, which shows that a written reader can still
  // be recognised.
  std::optional<size_t> start = tavrin::FindBlock(image, why);
  EXPECT_TRUE(start) << why;
  return tavrin::ReadBlock(image, start.value_or(0));
}

struct RoundTripCase {
  const char* name;
  std::string source;
  std::string extracted;  // empty: the same as the source
};

class RoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

// Goes round one and a half times: source to text, text into a viewer and back to notation,
// notation to text again. The notation may differ from the source, as with tabs or anchors, but
// the two texts may not.
TEST_P(RoundTripTest, GivesTheDocumentBack) {
  const RoundTripCase& c = GetParam();
  tavrin::BlockOptions options;
  // The title is held as code page 437 bytes, not as UTF-8; 0xC9 shows that a byte above ASCII
  // survives.
  options.title = {'T', 'i', 't', 'l', 'e', ' ', 0xC9};
  options.flag = 'p';
  options.margin = 2;
  options.status = 0x1E;
  genfix::Made made = genfix::MakeFrom(c.source, options);
  ASSERT_FALSE(made.refused) << made.messages;

  tavrin::Extracted back = tavrin::ExtractDocument(StoreAndRead(made.text, options), Encoding::Utf8);
  // An anchor leaves no name in the block, only the line number it led to, so {@end} comes back as
  // {@3}. Digits that were typed stay as typed: {@003} is not shortened.
  EXPECT_EQ(back.notation, c.extracted.empty() ? c.source : c.extracted);
  EXPECT_TRUE(back.hasHeader);
  EXPECT_EQ(back.options.title, options.title);
  EXPECT_EQ(back.options.flag, 'p');
  EXPECT_EQ(back.options.margin, 2);
  EXPECT_EQ(back.options.status, 0x1E);
  // Normal was not set above, so this checks that a default comes through as well.
  EXPECT_EQ(back.options.normal, options.normal);

  // Built from nothing but what was extracted, title and flag included, since the header line is
  // part of the compared text.
  genfix::Made again = genfix::MakeFrom(back.notation, back.options);
  ASSERT_FALSE(again.refused) << again.messages;
  EXPECT_EQ(again.text, made.text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RoundTripTest,
    ::testing::Values(
        RoundTripCase{"plain", "Hello, world.\nSecond line.\n", ""},
        RoundTripCase{"styles", "{b}bold{/b}, {u}under{/u} and {i}italic{/i}\n", ""},
        RoundTripCase{"links", "1{@3} Three\n2{@003} Three again\nthree\n", ""},
        RoundTripCase{"anchors", "1{@end} to the end\n\n{#end}The end\n", "1{@3} to the end\n\nThe end\n"},
        RoundTripCase{"tabs", "\tone\t\ttwo\n", "        one             two\n"},
        RoundTripCase{"tab_code", "{x09}one\n", ""},  // a block's tab code comes back as itself
        RoundTripCase{"glyphs", "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97 caf\xC3\xA9 \xC2\xBD \xE2\x98\xBA \xE2\x8C\x82\n",
                      ""},
        RoundTripCase{"empty_lines", "\n\n\nx\n\n", ""}, RoundTripCase{"braces", "{{b} and {{@1} are literal }\n", ""},
        RoundTripCase{"bytes", "{x00} and {x0F}x\n", ""}, RoundTripCase{"no_final_line_end", "last", "last\n"},
        RoundTripCase{"header_like_body", "#f not a header\n", ""}, RoundTripCase{"empty", "", ""}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

// A block text that holds every byte (a CR only as a line end), as another tool might have
// written it: the notation must give back each one.
std::vector<uint8_t> EveryByteText() {
  std::vector<uint8_t> text = {'#', 'A', '\r'};
  for (int b = 0; b < 256; ++b) {
    // A CR in the body can only mean a line end, so 13 is left out as a character.
    if (b == '\r') continue;
    text.push_back(static_cast<uint8_t>(b));
    // Ends a line after the bytes 31, 63 and so on up to 255, which makes eight lines.
    if (b % 32 == 31) text.push_back('\r');
  }
  // Byte 255 has just closed its line, so this CR adds an empty line, and that has to come back
  // too.
  text.push_back('\r');
  return text;
}

TEST(RoundTripTest, EveryByteComesBack) {
  // The notation is written and read in the same encoding; each has its own way to show the bytes
  // that are not ASCII.
  for (Encoding encoding : {Encoding::Utf8, Encoding::Cp437}) {
    tavrin::BlockOptions options;
    // Must agree with the "#A" that opens EveryByteText, because the texts are compared with their
    // headers.
    options.title = {'A'};
    std::vector<uint8_t> text = EveryByteText();
    tavrin::Extracted back = tavrin::ExtractDocument(StoreAndRead(text, options), encoding);
    genfix::Made again = genfix::MakeFrom(back.notation, back.options, encoding);
    ASSERT_FALSE(again.refused) << again.messages << back.notation;
    EXPECT_EQ(again.text, text) << (encoding == Encoding::Utf8 ? "UTF-8" : "code page 437");
  }
}

TEST(RoundTripTest, ABrokenLinkComesBackAsBytes) {
  tavrin::BlockOptions options;
  // The text has two lines, so the marker before 99 leads nowhere, and the one before 'a' has no
  // number at all. Written as {@99}, the first would be refused when made again; as {x0F}99 it
  // gives only a warning and the same bytes.
  std::vector<uint8_t> text = {'#', '\r', 0x0F, '9', '9', ' ', 'x', '\r', 0x0F, 'a', '\r'};
  tavrin::Extracted back = tavrin::ExtractDocument(StoreAndRead(text, options), Encoding::Utf8);
  EXPECT_EQ(back.notation, "{x0F}99 x\n{x0F}a\n");
  EXPECT_EQ(genfix::MakeFrom(back.notation).text, text);
}

TEST(RoundTripTest, ATextWithoutHeaderKeepsTheStoredFlags) {
  tavrin::StoredDocument stored;
  // The first byte is none of '#', 'p' and 'f', so there is no header to take the flag from, and
  // fileAllowed decides: it gives 'f'.
  stored.text = {'a', '\r'};
  stored.fileAllowed = true;
  tavrin::Extracted back = tavrin::ExtractDocument(stored, Encoding::Utf8);
  EXPECT_FALSE(back.hasHeader);
  EXPECT_EQ(back.options.flag, 'f');
  EXPECT_EQ(back.notation, "a\n");
}

TEST(MakeOptionsTest, QuotesTheTitleForTheShell) {
  tavrin::Extracted e;
  e.options.title = {'I', 't', '\'', 's', ' ', 0xC9};
  e.options.flag = 'f';
  e.options.margin = 4;
  // Inside single quotes a shell cannot escape a quote, so the string is closed, \' is added and a
  // new one is opened: It's becomes 'It'\''s'. The byte 0xC9 is written in UTF-8, and the colours,
  // not set here, are the defaults.
  EXPECT_EQ(tavrin::MakeOptions(e), "--title 'It'\\''s \xE2\x95\x94' --allow file --margin 4 --colors 8A,1B,1E");
}

}  // namespace
