// The document block inside a web page: its text form, finding it, refusing pages that do not
// hold it once, and writing a document into a copy of a page.
#include "tools/tavrin/web_page.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "document/document_block.h"
#include "document/larger_text.h"
#include "tests/generator/generator_fixture.h"
#include "tools/tavrin/generator.h"
#include "tools/tavrin/reader_image.h"

namespace {

using tavrin::DecodeBlockText;
using tavrin::EncodeBlockText;

// The iterators carry the string's full length, so zero bytes inside it are kept.
std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// A page as the build makes one: markup, the block element with the shipped block, a script.
std::vector<uint8_t> FakePage(const std::string& head = "<!DOCTYPE html>\n<html><body>") {
  // The block is cut out of the fake viewer, so page tests and viewer tests start from the same
  // block bytes.
  std::vector<uint8_t> viewer = genfix::FakeViewer();
  size_t start = genfix::FakeViewerBlockStart();
  std::vector<uint8_t> block(viewer.begin() + static_cast<long>(start),
                             viewer.begin() + static_cast<long>(start + kBlockSize));
  // The script holds bare <, > and & on purpose: the encoding applies inside the block element
  // only, and the rest of the page has to pass through as it is.
  std::string page = head + tavrin::kWebBlockOpen + EncodeBlockText(block) + tavrin::kWebBlockClose +
                     "<script>const x = 1 < 2 && 3 > 2;</script></body></html>\n";
  return Bytes(page);
}

TEST(WebBlockTextTest, EveryByteComesBackAndOnlySafeCharactersAreWritten) {
  std::vector<uint8_t> all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<uint8_t>(b));
  std::string text = EncodeBlockText(all);
  // These limits keep the text from being read as markup: without <, > and & it can neither close
  // its element nor start a character reference.
  for (char c : text) {
    EXPECT_TRUE(c >= 0x20 && c <= 0x7E) << int(c);
    EXPECT_TRUE(c != '<' && c != '>' && c != '&') << c;
  }
  std::vector<uint8_t> back;
  ASSERT_TRUE(DecodeBlockText(reinterpret_cast<const uint8_t*>(text.data()), text.size(), back));
  EXPECT_EQ(back, all);
  // The percent sign has to be escaped too, as %25, or decoding could not tell it from the start
  // of an escape. Letters stay as they are, which keeps the block's text searchable in the page.
  EXPECT_EQ(EncodeBlockText(Bytes("a%<\r\x05ZZ")), "a%25%3C%0D%05ZZ");
}

TEST(WebBlockTextTest, RefusesTextOutsideTheEncoding) {
  // The first four are broken escapes, two cut short and two with a digit that is not hex. The
  // other three hold bytes that the encoder writes only as escapes, so finding them bare means the
  // text did not come from it.
  for (const char* text : {"%", "%4", "%4g", "%zz", "a<b", "a\rb", "\xC3\xA9"}) {
    std::vector<uint8_t> back;
    EXPECT_FALSE(DecodeBlockText(reinterpret_cast<const uint8_t*>(text), std::strlen(text), back)) << text;
  }
}

TEST(WebPageTest, TheMarkIsFoundInThePageText) {
  std::vector<uint8_t> page = FakePage();
  std::string text(page.begin(), page.end());
  // The byte 0x05 is written as %05 and the letters after it stay plain, so the page is searched
  // for the encoded form, not for the raw bytes.
  EXPECT_NE(text.find("%05ZZZZZ"), std::string::npos);
  std::string why;
  std::optional<tavrin::WebPage> split = tavrin::SplitWebPage(page, why);
  ASSERT_TRUE(split) << why;
  // FindBlock works on the decoded bytes, so the position is counted from the start of the
  // element's content and not from the start of the page.
  std::optional<size_t> start = tavrin::FindBlock(split->block, why);
  ASSERT_TRUE(start) << why;
  EXPECT_EQ(*start, 0u);
  // Splitting and joining with no change between must give the same page byte for byte; this
  // covers the markup and script around the element as well as the encoding.
  EXPECT_EQ(tavrin::JoinWebPage(*split), page);
}

TEST(WebPageTest, KnowsAPageByItsDoctype) {
  EXPECT_TRUE(tavrin::IsWebPage(Bytes("<!DOCTYPE html>\n")));
  EXPECT_TRUE(tavrin::IsWebPage(Bytes("<!doctype HTML>")));
  // The literal is split because E is a hex digit and would otherwise be read as part of the \x7F
  // escape.
  EXPECT_FALSE(
      tavrin::IsWebPage(Bytes("\x7F"
                              "ELF")));
  EXPECT_FALSE(tavrin::IsWebPage(Bytes("<html>")));
}

TEST(WebPageTest, RefusesPagesWithoutOneBlockElement) {
  struct Case {
    std::string page;
    std::string why;
  } cases[] = {
      {"<!DOCTYPE html><p>", "no document block element: this page is not a Tavrin reader"},
      {std::string("<!DOCTYPE html>") + tavrin::kWebBlockOpen + "abc", "the document block element is not closed"},
      {std::string("<!DOCTYPE html>") + tavrin::kWebBlockOpen + "a\nb" + tavrin::kWebBlockClose,
       "the document block element holds a character outside its encoding"},
  };
  for (const Case& c : cases) {
    // A fresh string for each case, so that a reason left by an earlier one cannot satisfy the
    // comparison.
    std::string why;
    EXPECT_FALSE(tavrin::SplitWebPage(Bytes(c.page), why)) << c.page;
    EXPECT_EQ(why, c.why);
  }
  std::vector<uint8_t> twice = FakePage();
  // The empty head leaves out the second doctype, so the joined bytes are one page with two
  // complete block elements.
  std::vector<uint8_t> second = FakePage("");
  twice.insert(twice.end(), second.begin(), second.end());
  std::string why;
  EXPECT_FALSE(tavrin::SplitWebPage(twice, why));
  EXPECT_EQ(why, "the document block element occurs 2 times; a page holds it once");
}

// The element's bytes are taken as the page's script takes them: the block first, then only a
// larger text whose trailer puts it right after the block.
TEST(WebPageTest, TheElementHoldsTheBlockFirstAndOnlyALargerTextAfterIt) {
  std::vector<uint8_t> viewer = genfix::FakeViewer();
  size_t start = genfix::FakeViewerBlockStart();
  const std::vector<uint8_t> block(viewer.begin() + static_cast<long>(start),
                                   viewer.begin() + static_cast<long>(start + kBlockSize));
  // Appends the text and then the trailer: length, offset, mark. The numbers are passed in rather
  // than worked out from the text, so that a case can make them disagree with it.
  auto withTrailer = [&](const std::string& text, uint32_t offset, uint32_t length) {
    std::vector<uint8_t> element = block;
    element.insert(element.end(), text.begin(), text.end());
    // Length comes before offset, each as four bytes with the lowest first: a length of 4 is
    // written 04 00 00 00.
    for (uint32_t v : {length, offset})
      for (int i = 0; i < 4; ++i) element.push_back(static_cast<uint8_t>(v >> (8 * i)));
    element.insert(element.end(), std::begin(kTrailerMark), std::end(kTrailerMark));
    return element;
  };
  auto pageOf = [](const std::vector<uint8_t>& element) {
    return Bytes(std::string("<!DOCTYPE html>") + tavrin::kWebBlockOpen + EncodeBlockText(element) +
                 tavrin::kWebBlockClose);
  };
  // Only a part of the message, which is why the loop searches for it instead of comparing the
  // whole.
  const std::string kAfter = "bytes after its block that are not a larger text with its trailer";
  std::vector<uint8_t> shifted = block;
  // One blank in front moves the block to position 1, with all its bytes intact.
  shifted.insert(shifted.begin(), ' ');
  // The text is always four bytes, so only offset kBlockSize with length 4 fits. Offset kBlockSize
  // - 1 with length 5 ends at the right place but claims a byte of the block; length 3 starts at
  // the right place but leaves one byte before the trailer unclaimed.
  struct Case {
    const char* what;
    std::vector<uint8_t> element;
    std::string why;  // empty: accepted
  } cases[] = {
      {"the block alone", block, ""},
      {"a larger text right after the block", withTrailer("text", kBlockSize, 4), ""},
      {"a trailer whose text takes the block's last byte", withTrailer("text", kBlockSize - 1, 5), kAfter},
      {"a trailer that does not end at the element's end", withTrailer("text", kBlockSize, 3), kAfter},
      {"bytes after the block without a trailer",
       [&] {
         std::vector<uint8_t> e = block;
         e.push_back('x');
         return e;
       }(),
       kAfter},
      {"the block not at the start", shifted, "the document block does not start the document block element"},
  };
  for (const Case& c : cases) {
    std::string why;
    std::optional<tavrin::WebPage> split = tavrin::SplitWebPage(pageOf(c.element), why);
    // An empty reason stands for acceptance, so one comparison covers both outcomes.
    EXPECT_EQ(split.has_value(), c.why.empty()) << c.what << ": " << why;
    if (!c.why.empty()) {
      EXPECT_NE(why.find(c.why), std::string::npos) << c.what << ": " << why;
    }
  }
}

TEST(WebPageTest, MakingAReaderRewritesOnlyTheBlockElement) {
  std::vector<uint8_t> page = FakePage();
  genfix::Made made = genfix::MakeFrom("Hello <b>&amp;</b> \"quoted\"\n{b}bold{/b}\n");
  ASSERT_FALSE(made.refused) << made.messages;
  std::string why;
  // MakeReaderImage changes the vector it is given, so it works on a copy and the page stays as
  // the measure for the comparisons below.
  std::vector<uint8_t> reader = page;
  ASSERT_TRUE(tavrin::MakeReaderImage(reader, made.text, tavrin::BlockOptions{}, why)) << why;
  std::optional<tavrin::WebPage> before = tavrin::SplitWebPage(page, why);
  std::optional<tavrin::WebPage> after = tavrin::SplitWebPage(reader, why);
  ASSERT_TRUE(before && after) << why;
  EXPECT_EQ(after->before, before->before);
  EXPECT_EQ(after->after, before->after);
  // The block starts its element, hence position 0. Reading the text back shows that it survived
  // the encoding, markup characters and style codes included.
  tavrin::StoredDocument stored = tavrin::ReadBlock(after->block, 0);
  EXPECT_EQ(stored.text, made.text);
  std::string text(reader.begin(), reader.end());
  EXPECT_EQ(text.find("<b>&amp;"), std::string::npos) << "document text written as markup";
  // Only <, > and & of this line become escapes; quotes, slashes and semicolons stay as they are.
  EXPECT_NE(text.find("Hello %3Cb%3E%26amp;%3C/b%3E \"quoted\""), std::string::npos);
}

}  // namespace
