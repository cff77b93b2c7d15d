// Larger documents through the tavrin program: the space check reports against the limit
// that applies, a DOS reader refuses a larger text with one message, and a POSIX reader of
// each size is written with its text after the program and gives it back.
#include <gtest/gtest.h>

#include <filesystem>

#include "document/larger_text.h"
#include "tests/generator/generator_fixture.h"
#include "tests/support/large_texts.h"

namespace {

namespace fs = std::filesystem;

using genfix::Result;

// Runs the program's check, make and extract commands on files the tests write, and holds exit
// codes, output and file sizes against figures that UsageOf takes from the generator for the same
// text. Those figures match only while UsageOf and the command line agree on layout options and
// title.
class LargerCliTest : public genfix::TavrinRunTest {
 protected:
  // A manual page with the options of the README's recipe.
  static constexpr const char* kRecipe = " --wrap --literal --margin 1";

  // `title`: the file's name without its extension, the title of a reader made without --title.
  tavrin::Usage UsageOf(const std::string& source, const std::string& title) const {
    // Wrap, literal and the margin of 1 below mirror kRecipe; change them together.
    tavrin::TextOptions text;
    text.wrap = text.literal = true;
    tavrin::BlockOptions options;
    // The title is stored in the text's header line, so its length is part of the character count.
    options.title.assign(title.begin(), title.end());
    options.margin = 1;
    return genfix::MakeWith(source, text, options).usage;
  }
};

TEST_F(LargerCliTest, CheckSetsALargerTextAgainstTheLargerFormAndTheDosLimit) {
  std::string page = largetext::ManualPage("GREP", largetext::kGrepSize);
  genfix::WriteFile(Path("grep.txt"), page);
  tavrin::Usage u = UsageOf(page, "grep");
  // Past the DOS limit in characters but not in lines, so the note below is owed to the characters
  // alone.
  ASSERT_GT(u.characters, 20000);
  ASSERT_LT(u.lines, 6998);
  Result r = Tavrin("check " + Path("grep.txt") + kRecipe);
  // Without --target dos, passing the DOS limit earns a note and still exits with 0.
  EXPECT_EQ(r.code, 0) << r.err;
  const std::string dosNot = ": a DOS reader would not hold it (20000 characters, 6998 lines)\n";
  // The margin of 1 leaves 79 columns; the check without kRecipe below reports 80.
  EXPECT_EQ(r.out, Path("grep.txt") + ": " + std::to_string(u.characters) + " of 1048576 characters, " +
                       std::to_string(u.lines) + " of 65000 lines, widest line " + std::to_string(u.widest) +
                       " of 79 columns (line " + std::to_string(u.widestLine) + ")\n" + Path("grep.txt") + dosNot);

  // The opposite case: too many lines for DOS, with few characters. The 8007 is 8000 line ends
  // plus a header of 7: the flag character, the five letters of "lines" and a CR.
  genfix::WriteFile(Path("lines.txt"), std::string(8000, '\n'));
  Result lines = Tavrin("check " + Path("lines.txt"));  // titled "lines"
  EXPECT_EQ(lines.code, 0) << lines.err;
  EXPECT_EQ(lines.out, Path("lines.txt") +
                           ": 8007 of 1048576 characters, 8000 of 65000 lines, widest line 0 of 80 columns\n" +
                           Path("lines.txt") + dosNot);

  // With the DOS target its limits become the ones reported, the exit code turns to 1 and the
  // separate note is gone.
  Result dos = Tavrin("check " + Path("grep.txt") + kRecipe + " --target dos");
  EXPECT_EQ(dos.code, 1);
  EXPECT_EQ(dos.out, Path("grep.txt") + ": " + std::to_string(u.characters) + " of 20000 characters, " +
                         std::to_string(u.lines) + " of 6998 lines, widest line " + std::to_string(u.widest) +
                         " of 79 columns (line " + std::to_string(u.widestLine) + ")\n");
}

TEST_F(LargerCliTest, ADosReaderRefusesALargerTextWithOneMessage) {
  genfix::WriteFile(Path("tar.txt"), largetext::ManualPage("TAR", largetext::kTarSize));
  Result r = Tavrin("make " + Path("tar.txt") + " -o " + Path("TAR.COM") + kRecipe + " --target dos");
  EXPECT_EQ(r.code, 1);
  EXPECT_FALSE(fs::exists(Path("TAR.COM")));
  ASSERT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  // The title is "tar", from the input's name, not from the output TAR.COM.
  EXPECT_NE(
      r.err.find(": error: the text has " +
                 std::to_string(UsageOf(genfix::ReadFile(Path("tar.txt")), "tar").characters) + " characters and "),
      std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("; a DOS reader holds 20000 characters and 6998 lines; the POSIX and web readers take it"),
            std::string::npos)
      << r.err;
}

TEST_F(LargerCliTest, ATextPastEveryLimitIsRefusedWithItsCount) {
  std::string huge = largetext::NumberedLines(70000) + largetext::ManualPage("HUGE", 300000);
  // Make runs here without kRecipe, so nothing is wrapped and the source's own line ends give the
  // expected count.
  std::string lines = std::to_string(std::count(huge.begin(), huge.end(), '\n'));
  genfix::WriteFile(Path("huge.txt"), huge);
  for (const std::string target : {"", " --target dos"}) {
    Result r = Tavrin("make " + Path("huge.txt") + " -o " + Path("huge") + target);
    EXPECT_EQ(r.code, 1) << target;
    EXPECT_NE(r.err.find("error: the text passes 1048576 characters here, more than any reader holds; it has "),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("error: the text has " + lines + " lines; a reader holds 65000"), std::string::npos) << r.err;
    // Even with --target dos the message must not name DOS, as that would suggest another reader
    // could hold the text.
    EXPECT_EQ(r.err.find("DOS"), std::string::npos) << "no reader takes it: " << r.err;
    // Both targets write to the same path, so a file left by the first pass would fail the second
    // as well.
    EXPECT_FALSE(fs::exists(Path("huge")));
  }
}

struct SizeCase {
  const char* name;
  std::string source;
};

// Each size as a reader of the built-in viewer: the file is the viewer's size plus the line
// index, the text and its 16-byte trailer, and extract gives back every word in order.
TEST_F(LargerCliTest, EverySizeBecomesAReaderThatGivesItsTextBack) {
  // A text this small fits inside the viewer's block and adds nothing after the program, so this
  // file's size is the viewer's own.
  genfix::WriteFile(Path("small.txt"), "small\n");
  ASSERT_EQ(Tavrin("make " + Path("small.txt") + " -o " + Path("small")).code, 0);
  uintmax_t viewerSize = fs::file_size(Path("small"));
  const SizeCase cases[] = {
      {"grep", largetext::ManualPage("GREP", largetext::kGrepSize)},
      {"tar", largetext::ManualPage("TAR", largetext::kTarSize)},
      {"find", largetext::ManualPage("FIND", largetext::kFindSize)},
      {"bash", largetext::ManualPage("BASH", largetext::kBashSize)},
      {"mebibyte", largetext::ManualPage("BIG", largetext::kMebibyte - 30000)},
      {"lines65000", largetext::NumberedLines(65000)},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    genfix::WriteFile(Path("doc.txt"), c.source);
    tavrin::Usage u = UsageOf(c.source, "doc");
    // A text that fitted the block would have no index or trailer, and the size sum below would
    // not apply.
    ASSERT_GT(u.characters, 20000);
    Result made = Tavrin("make " + Path("doc.txt") + " -o " + Path("doc") + kRecipe);
    ASSERT_EQ(made.code, 0) << made.err;
    // The index size depends on viewerSize as well as on the lines, because padding aligns the
    // entries to 4 bytes in the file.
    EXPECT_EQ(fs::file_size(Path("doc")), viewerSize + IndexSectionSize(viewerSize, static_cast<uint32_t>(u.lines)) +
                                              static_cast<uintmax_t>(u.characters) + 16);
    Result back = Tavrin("extract " + Path("doc"));
    ASSERT_EQ(back.code, 0) << back.err;
    // Wrapping moves line ends, so words are compared instead of bytes. EXPECT_TRUE keeps a
    // failure from printing two texts of up to a mebibyte.
    EXPECT_TRUE(largetext::Words(back.out) == largetext::Words(c.source)) << "the words differ";
    // Line ends are counted against the wrapped layout, not the source.
    EXPECT_EQ(std::count(back.out.begin(), back.out.end(), '\n'), u.lines);
  }
}

}  // namespace
