// The shipped manual against the checks, and readers made with the real viewer: they hold
// the document, run without a dynamic loader, and carry the viewer whatever directory
// tavrin runs in.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>

#include "tests/generator/generator_fixture.h"
#include "tools/tavrin/text_codes.h"

namespace {

tavrin::BlockOptions ManualOptions() {
  tavrin::BlockOptions o;
  o.flag = 'f';
  o.margin = 1;
  std::string title = "Tavrin reader: the manual";
  o.title.assign(title.begin(), title.end());
  return o;
}

TEST(ManualTest, PassesEveryCheckWithoutWarnings) {
  std::string manual = genfix::ReadFile(TAVRIN_MANUAL_FILE);
  ASSERT_FALSE(manual.empty());
  genfix::Made made = genfix::MakeFrom(manual, ManualOptions());
  EXPECT_EQ(made.messages, "");
  EXPECT_FALSE(made.refused);
  EXPECT_LT(made.usage.characters, kDocTextSize);
}

TEST(ManualTest, OpensWithAMenuOfNineEntriesInOrder) {
  genfix::Made made = genfix::MakeFrom(genfix::ReadFile(TAVRIN_MANUAL_FILE), ManualOptions());
  std::string body = genfix::BodyOf(made);
  size_t at = 0;
  for (char digit = '1'; digit <= '9'; ++digit) {
    at = body.find('\x0F', at);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(body[at - 1], digit) << "menu entry " << digit;
    EXPECT_LT(std::count(body.begin(), body.begin() + static_cast<long>(at), '\r'), 20) << "in the first lines";
    ++at;
  }
}

#ifdef TAVRIN_VIEWER_PROGRAM
// True when the ELF file asks for no program interpreter: it needs no dynamic loader.
bool IsStatic(const std::string& elf) {
  auto read = [&](size_t at, size_t n) {
    uint64_t v = 0;
    std::memcpy(&v, elf.data() + at, n);
    return v;
  };
  if (elf.size() < 64 || elf.compare(0, 4,
                                     "\x7F"
                                     "ELF") != 0)
    return false;
  uint64_t phoff = read(0x20, 8), entry = read(0x36, 2), count = read(0x38, 2);
  constexpr uint32_t kInterpreter = 3;
  for (uint64_t i = 0; i < count; ++i)
    if (read(phoff + i * entry, 4) == kInterpreter) return false;
  return true;
}

TEST(MadeReaderTest, HoldsTheDocumentAndNeedsNoLoader) {
  std::string dir = genfix::TempDirectory();
  genfix::WriteFile(dir + "/doc.txt", "Made {b}here{/b}.\n1{@2} Two\nline two\n");
  std::string make = "cd / && " + std::string(TAVRIN_PROGRAM) + " make " + dir + "/doc.txt -o " + dir + "/doc";
  ASSERT_EQ(std::system(make.c_str()), 0);
  std::string reader = genfix::ReadFile(dir + "/doc");
  EXPECT_TRUE(IsStatic(reader));
  EXPECT_TRUE(IsStatic(genfix::ReadFile(TAVRIN_PROGRAM)));
  // With its output in a file, the reader writes its document as plain text.
  ASSERT_EQ(std::system((dir + "/doc >" + dir + "/plain </dev/null").c_str()), 0);
  EXPECT_EQ(genfix::ReadFile(dir + "/plain"), "Made here.\n1 Two\nline two\n");
}
#endif

#ifdef TAVRIN_READER_PROGRAM
TEST(MadeReaderTest, TheShippedReaderHoldsTheManual) {
  std::string dir = genfix::TempDirectory();
  std::string extract = std::string(TAVRIN_PROGRAM) + " extract " + TAVRIN_READER_PROGRAM + " >" + dir + "/manual";
  ASSERT_EQ(std::system(extract.c_str()), 0);
  genfix::Made back = genfix::MakeFrom(genfix::ReadFile(dir + "/manual"), ManualOptions());
  EXPECT_EQ(back.text, genfix::MakeFrom(genfix::ReadFile(TAVRIN_MANUAL_FILE), ManualOptions()).text);
}
#endif

}  // namespace
