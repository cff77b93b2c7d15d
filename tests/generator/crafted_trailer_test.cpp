// Viewer files whose last 16 bytes look like a larger text's trailer that points back into
// the program: into an ELF program's code or its block, into a page's block, or anywhere in a
// .COM, which never holds a larger text. `tavrin make --viewer` refuses each with exit 1 and
// writes nothing, and a reader made with a larger text still serves as a viewer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "document/larger_text.h"
#include "tests/generator/generator_fixture.h"
#include "tools/tavrin/reader_image.h"
#include "tools/tavrin/text_codes.h"
#include "tools/tavrin/web_page.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes FileBytes(const std::string& path) {
  std::string s = genfix::ReadFile(path);
  return Bytes(s.begin(), s.end());
}

void PutLittle32(Bytes& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// `image` with a trailer appended that says its text starts at `offset`: a length that puts
// the text just before the trailer, as a true one does.
Bytes WithTrailerAt(Bytes image, size_t offset) {
  uint32_t length = static_cast<uint32_t>(image.size() - offset);
  PutLittle32(image, length);
  PutLittle32(image, static_cast<uint32_t>(offset));
  image.insert(image.end(), std::begin(kTrailerMark), std::end(kTrailerMark));
  return image;
}

size_t BlockStart(const Bytes& image) {
  std::string why;
  std::optional<size_t> start = tavrin::FindBlock(image, why);
  EXPECT_TRUE(start) << why;
  return start.value_or(0);
}

// A page whose block element holds `block`.
Bytes PageWithBlock(const Bytes& page, const Bytes& block) {
  std::string why;
  std::optional<tavrin::WebPage> split = tavrin::SplitWebPage(page, why);
  EXPECT_TRUE(split) << why;
  if (!split) return {};
  split->block = block;
  return tavrin::JoinWebPage(*split);
}

Bytes PageBlock(const Bytes& page) {
  std::string why;
  std::optional<tavrin::WebPage> split = tavrin::SplitWebPage(page, why);
  EXPECT_TRUE(split) << why;
  return split ? split->block : Bytes{};
}

class CraftedTrailerTest : public genfix::TavrinRunTest {
 protected:
  void SetUp() override {
    genfix::TavrinRunTest::SetUp();
    genfix::WriteFile(Path("doc.txt"), "A line of the document\n");
    std::string large;
    for (int n = 1; n <= 2000; ++n) large += "Line " + std::to_string(n) + " of a text larger than the block\n";
    genfix::WriteFile(Path("large.txt"), large);
  }

  void WriteViewer(const Bytes& image) const {
    genfix::WriteFile(Path("crafted"), std::string(image.begin(), image.end()));
  }

  // make with the crafted viewer: refused, with nothing written.
  void ExpectRefused(const std::string& target, const std::string& doc = "doc.txt") const {
    genfix::Result r =
        Tavrin("make --target " + target + " --viewer " + Path("crafted") + " " + Path(doc) + " -o " + Path("out"));
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find(Path("crafted") + ": "), std::string::npos) << r.err;
    EXPECT_TRUE(genfix::ReadFile(Path("out")).empty()) << "something was written";
    EXPECT_NE(access(Path("out").c_str(), F_OK), 0) << "the output exists";
  }
};

TEST_F(CraftedTrailerTest, AnElfTrailerIntoTheProgramOrItsBlockIsRefused) {
  Bytes reader = FileBytes(TAVRIN_READER_PROGRAM);
  ASSERT_GT(reader.size(), kLargerTextSize);
  size_t block = BlockStart(reader);
  const struct {
    const char* name;
    size_t offset;
  } cases[] = {
      {"InTheCode", reader.size() - kLargerTextSize},
      {"AtTheBlock", block},
      {"InsideTheBlock", block + 100},
      {"JustBeforeTheEnd", reader.size() - 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_LE(reader.size() - c.offset, kLargerTextSize) << "the crafted trailer would not pass for one";
    WriteViewer(WithTrailerAt(reader, c.offset));
    ExpectRefused("posix");
    ExpectRefused("posix", "large.txt");
    genfix::Result r = Tavrin("extract " + Path("crafted"));
    EXPECT_EQ(r.code, 0) << "the trailer is no part of the reader; its block text stands: " << r.err;
    EXPECT_NE(r.out.find("{b}Tavrin{/b} shows one document"), std::string::npos) << r.out.substr(0, 80);
  }
}

TEST_F(CraftedTrailerTest, APageTrailerAnywhereButJustAfterTheBlockIsRefused) {
  Bytes page = FileBytes(TAVRIN_WEB_VIEWER_PROGRAM);
  Bytes block = PageBlock(page);
  ASSERT_EQ(block.size(), kBlockSize);
  for (size_t offset : {size_t{0}, size_t{100}, size_t{kBlockSize - 1}}) {
    SCOPED_TRACE(offset);
    WriteViewer(PageWithBlock(page, WithTrailerAt(block, offset)));
    ExpectRefused("web");
    ExpectRefused("web", "large.txt");
    // Such a trailer is no larger text of the page's, which shows its missing-document notice
    // for it; extract reads the page by the same rule and refuses it too.
    EXPECT_EQ(Tavrin("extract " + Path("crafted")).code, 1) << "extract reads the page as the page does";
  }
}

TEST_F(CraftedTrailerTest, AComWithATrailerIsRefused) {
  Bytes com = FileBytes(TAVRIN_DOS_VIEWER_PROGRAM);
  for (size_t offset : {size_t{0}, size_t{100}, BlockStart(com), com.size() - 1}) {
    SCOPED_TRACE(offset);
    WriteViewer(WithTrailerAt(com, offset));
    ExpectRefused("dos");
  }
}

TEST_F(CraftedTrailerTest, ReadersWithALargerTextStillServeAsViewers) {
  for (const char* target : {"posix", "web"}) {
    SCOPED_TRACE(target);
    ASSERT_EQ(Tavrin(std::string("make --target ") + target + " " + Path("large.txt") + " -o " + Path("larger")).code,
              0);
    genfix::Result r = Tavrin(std::string("make --target ") + target + " --viewer " + Path("larger") + " " +
                              Path("doc.txt") + " -o " + Path("again"));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Tavrin("extract " + Path("again")).out, "A line of the document\n");
    std::string again = genfix::ReadFile(Path("again"));
    EXPECT_LT(again.size(), genfix::ReadFile(Path("larger")).size()) << "the larger text was dropped";
    std::remove(Path("again").c_str());
  }
}

}  // namespace
