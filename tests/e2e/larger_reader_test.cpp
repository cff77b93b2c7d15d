// Readers of larger texts as a user makes them (the manual-page recipe of the README): pages
// of the sizes of grep's, tar's, find's and bash's manual pages, a mebibyte and 65000 lines,
// each read on a terminal from its first line to its last (End, and a search for a word of
// the last line) and as plain text through a pipe, which gives back every line.
#ifdef TAVRIN_E2E_GENERATOR
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "tests/e2e/reader_fixture.h"
#include "tests/support/large_texts.h"

namespace e2e {
namespace {

struct LargerCase {
  const char* name;
  std::string source;
};

void PrintTo(const LargerCase& c, std::ostream* os) { *os << c.name; }

std::string LastLineOf(const std::string& text) {
  size_t end = text.find_last_not_of('\n');
  size_t start = text.rfind('\n', end);
  return text.substr(start == std::string::npos ? 0 : start + 1,
                     end - (start == std::string::npos ? 0 : start + 1) + 1);
}

std::string OutputOf(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[65536];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// Whether the command line (UTF-8) shows the number in the columns up to 79, column 80 blank.
bool EndsWithNumber(const std::string& row, const std::string& number) {
  std::string tail = number + " ";
  return row.size() > tail.size() && row.compare(row.size() - tail.size(), tail.size(), tail) == 0 &&
         !std::isdigit(static_cast<unsigned char>(row[row.size() - tail.size() - 1]));
}

class LargerReaderTest : public ::testing::TestWithParam<LargerCase> {
 protected:
  void SetUp() override {
    dir_ = ::testing::TempDir() + "tavrin-larger-" + std::to_string(getpid());
    ASSERT_EQ(std::system(("mkdir -p " + dir_).c_str()), 0);
    std::ofstream(dir_ + "/doc.txt") << GetParam().source;
    std::string make = std::string(TAVRIN_E2E_GENERATOR) + " make " + dir_ + "/doc.txt -o " + dir_ +
                       "/doc --wrap --literal --margin 1 --title 'Larger' 2>/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0);
    // The text as the reader holds it: folded by --wrap; the plain output must give it back.
    text_ = OutputOf(std::string(TAVRIN_E2E_GENERATOR) + " extract " + dir_ + "/doc");
    lines_ = static_cast<int>(std::count(text_.begin(), text_.end(), '\n'));
  }
  void TearDown() override { ASSERT_EQ(std::system(("rm -rf " + dir_).c_str()), 0); }

  std::string dir_, text_;
  int lines_ = 0;
};

TEST_P(LargerReaderTest, ReadsFromTheFirstLineToTheLast) {
  ASSERT_GT(text_.size(), 20000u);
  std::string first = text_.substr(0, text_.find('\n')), last = LastLineOf(text_);
  PtyTerminal t(SpawnOf(dir_ + "/doc"));
  ASSERT_TRUE(t.WaitForRow(1, "Larger"));
  ASSERT_TRUE(t.WaitForRow(2, " " + first)) << t.ScreenText();

  t.Send(keys::kEnd);
  std::string number = std::to_string(lines_);
  ASSERT_TRUE(t.WaitForRow(25, " End ")) << t.ScreenText();
  ASSERT_TRUE(t.WaitForRow(24, " " + last)) << t.ScreenText();
  EXPECT_TRUE(EndsWithNumber(t.RowText(25), number)) << t.RowText(25);

  // The longest word of the last line, found from the start: the hit is the last line, on row 12.
  t.Send(keys::kHome);
  ASSERT_TRUE(t.WaitForRow(2, " " + first));
  std::vector<std::string> words = largetext::Words(last);
  std::string word;
  for (const std::string& w : words)
    if (w.size() > word.size()) word = w;
  t.Send("f");
  ASSERT_TRUE(t.WaitForRow(25, "Find:"));
  t.Send(word + "\r");
  ASSERT_TRUE(t.WaitForRow(12, " " + last)) << t.ScreenText();
  std::string hit = std::to_string(lines_ + 12);  // the page's last row, 12 below the hit
  ASSERT_TRUE(t.WaitUntil([&] { return EndsWithNumber(t.RowText(25), hit); })) << t.RowText(25);
  EXPECT_EQ(t.RowText(13), std::string(80, ' ')) << "nothing after the last line";
  t.Send(keys::kEsc);
  EXPECT_EQ(t.WaitExit(), 0);
}

TEST_P(LargerReaderTest, WritesEveryLineAsPlainText) {
  std::string plain = OutputOf(dir_ + "/doc | cat");
  EXPECT_EQ(static_cast<int>(std::count(plain.begin(), plain.end(), '\n')), lines_);
  EXPECT_TRUE(plain == text_) << "the plain output differs from the text (" << plain.size() << " and " << text_.size()
                              << " bytes)";
  EXPECT_TRUE(largetext::Words(plain) == largetext::Words(GetParam().source));
}

INSTANTIATE_TEST_SUITE_P(Sizes, LargerReaderTest,
                         ::testing::Values(LargerCase{"grep", largetext::ManualPage("GREP", largetext::kGrepSize)},
                                           LargerCase{"tar", largetext::ManualPage("TAR", largetext::kTarSize)},
                                           LargerCase{"find", largetext::ManualPage("FIND", largetext::kFindSize)},
                                           LargerCase{"bash", largetext::ManualPage("BASH", largetext::kBashSize)},
                                           LargerCase{"mebibyte",
                                                      largetext::ManualPage("BIG", largetext::kMebibyte - 30000)},
                                           LargerCase{"lines65000", largetext::NumberedLines(65000)}),
                         [](const ::testing::TestParamInfo<LargerCase>& info) { return std::string(info.param.name); });

// The text is mapped from the reader's own file where its trailer says: a file cut or changed
// after it was made, so that the trailer no longer describes the bytes before it, shows the
// notice of a missing document instead, and ends as usual.
TEST(LargerReaderDamageTest, AReaderWhoseTrailerNoLongerFitsShowsTheNotice) {
  std::string dir = ::testing::TempDir() + "tavrin-damaged-" + std::to_string(getpid());
  ASSERT_EQ(std::system(("mkdir -p " + dir).c_str()), 0);
  std::ofstream(dir + "/doc.txt") << largetext::NumberedLines(8000);
  ASSERT_EQ(std::system((std::string(TAVRIN_E2E_GENERATOR) + " make " + dir + "/doc.txt -o " + dir + "/doc").c_str()),
            0);
  std::ifstream in(dir + "/doc", std::ios::binary);
  std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(whole.size(), 100000u);
  auto little32 = [](std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
  };
  size_t trailer = whole.size() - 16;
  uint32_t length = 0, offset = 0;
  for (int i = 3; i >= 0; --i) {
    length = length << 8 | static_cast<uint8_t>(whole[trailer + i]);
    offset = offset << 8 | static_cast<uint8_t>(whole[trailer + 4 + i]);
  }
  struct Damage {
    const char* name;
    std::string file;
  } damages[] = {
      {"cut by a byte", whole.substr(0, trailer - 1) + whole.substr(trailer)},
      {"a byte added after it", whole + "x"},
      {"its offset one further",
       [&] {
         std::string s = whole;
         little32(s, trailer + 4, offset + 1);
         return s;
       }()},
      {"its length past the file",
       [&] {
         std::string s = whole;
         little32(s, trailer, length + 4096);
         return s;
       }()},
      {"its length 0",
       [&] {
         std::string s = whole;
         little32(s, trailer, 0);
         return s;
       }()},
  };
  for (const Damage& d : damages) {
    std::string path = dir + "/damaged";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << d.file;
    ASSERT_EQ(std::system(("chmod +x " + path).c_str()), 0);
    int status = std::system((path + " > " + dir + "/out.txt 2>&1").c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << d.name;
    std::string out = OutputOf("cat " + dir + "/out.txt");
    EXPECT_NE(out.find("This reader's document is missing"), std::string::npos) << d.name << ": " << out.substr(0, 200);
    EXPECT_EQ(out.find("Line 1\n"), std::string::npos) << d.name;
  }
  std::string out = OutputOf(dir + "/doc");
  EXPECT_EQ(out.rfind("Line 1\nLine 2\n", 0), 0u) << "the reader as made";
  EXPECT_NE(out.find("\nLine 8000\n"), std::string::npos);
  ASSERT_EQ(std::system(("rm -rf " + dir).c_str()), 0);
}

// The reader takes the line index that its file carries before the text, checked against
// the text without reading it: an index or footer changed so that a line would start outside
// the text, out of order, or the section no longer fills its place, shows the notice of a
// missing document, as a damaged trailer does.
TEST(LargerReaderDamageTest, AReaderWhoseIndexNoLongerFitsShowsTheNotice) {
  std::string dir = ::testing::TempDir() + "tavrin-index-" + std::to_string(getpid());
  ASSERT_EQ(std::system(("mkdir -p " + dir).c_str()), 0);
  std::ofstream(dir + "/doc.txt") << largetext::NumberedLines(8000);
  ASSERT_EQ(std::system((std::string(TAVRIN_E2E_GENERATOR) + " make " + dir + "/doc.txt -o " + dir + "/doc").c_str()),
            0);
  std::ifstream in(dir + "/doc", std::ios::binary);
  std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto read32 = [&](size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(whole[at + i]);
    return v;
  };
  auto with32 = [&](size_t at, uint32_t v) {
    std::string s = whole;
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
    return s;
  };
  const size_t trailer = whole.size() - 16, textAt = read32(trailer + 4), footer = textAt - 16;
  ASSERT_EQ(whole.compare(footer + 8, 8, "TAVRLINE"), 0) << "the index's footer before the text";
  const uint32_t lines = read32(footer), begin = read32(footer + 4), length = read32(trailer);
  ASSERT_EQ(lines, 8000u);
  const size_t entries = (begin + 3) / 4 * 4;
  auto entry = [&](uint32_t k) { return entries + 4 * size_t{k}; };
  const uint32_t bodyStart = read32(entry(1));
  ASSERT_EQ(whole[textAt + bodyStart - 2], '\r') << "line 1 starts after the header line";
  ASSERT_EQ(read32(entry(lines + 1)), length + 1);
  // The index cut by one entry, with the trailer's offset moved so that the trailer still fits.
  std::string cut = whole.substr(0, entry(lines + 2)) + whole.substr(entry(lines + 3));
  for (int i = 0; i < 4; ++i) cut[cut.size() - 12 + i] = static_cast<char>((textAt - 4) >> (8 * i));
  struct Damage {
    const char* name;
    std::string file;
  } damages[] = {
      {"the footer's mark",
       [&] {
         std::string s = whole;
         s[footer + 8] = 'X';
         return s;
       }()},
      {"the footer's count one more", with32(footer, lines + 1)},
      {"the footer's count one less", with32(footer, lines - 1)},
      {"the footer's count past the limit", with32(footer, 65001)},
      {"the section's start one further", with32(footer + 4, begin + 1)},
      {"the section's start past the text", with32(footer + 4, static_cast<uint32_t>(textAt))},
      {"the first sentinel", with32(entry(0), 0)},
      {"the last sentinel", with32(entry(lines + 2), length + 1)},
      {"the first line", with32(entry(1), bodyStart + 1)},
      {"a line before the one above it", with32(entry(4000), read32(entry(3999)) - 1)},
      {"a line past the text", with32(entry(4000), length + 100)},
      {"the end one short", with32(entry(lines + 1), length)},
      {"an entry cut out", cut},
  };
  for (const Damage& d : damages) {
    std::string path = dir + "/damaged";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << d.file;
    ASSERT_EQ(std::system(("chmod +x " + path).c_str()), 0);
    int status = std::system((path + " > " + dir + "/out.txt 2>&1").c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << d.name;
    std::string out = OutputOf("cat " + dir + "/out.txt");
    EXPECT_NE(out.find("This reader's document is missing"), std::string::npos) << d.name << ": " << out.substr(0, 200);
    EXPECT_EQ(out.find("Line 1\n"), std::string::npos) << d.name;
  }
  // A line's code bit changed is no fault of positions: the text is shown as before.
  std::string flipped = whole;
  flipped[entry(lines + 3) + 10] = static_cast<char>(flipped[entry(lines + 3) + 10] ^ 0x10);
  std::ofstream(dir + "/flipped", std::ios::binary | std::ios::trunc) << flipped;
  ASSERT_EQ(std::system(("chmod +x " + dir + "/flipped").c_str()), 0);
  std::string out = OutputOf(dir + "/flipped");
  EXPECT_EQ(out.rfind("Line 1\nLine 2\n", 0), 0u);
  EXPECT_NE(out.find("\nLine 8000\n"), std::string::npos);
  ASSERT_EQ(std::system(("rm -rf " + dir).c_str()), 0);
}

}  // namespace
}  // namespace e2e
#endif
