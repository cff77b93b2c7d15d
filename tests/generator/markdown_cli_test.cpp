// Markdown through the tavrin program: known by its name or by --from, the messages named by
// the Markdown file's places, and for every target a reader whose extracted notation makes the
// same reader again, byte for byte.
#include <gtest/gtest.h>

#include "tests/generator/generator_fixture.h"

namespace {

const std::string kGuide = std::string(TAVRIN_GENERATOR_FIXTURES) + "/guide.md";

class MarkdownCliTest : public genfix::TavrinRunTest {};

TEST_F(MarkdownCliTest, TheNameOrFromSaysHowTheFileIsRead) {
  genfix::WriteFile(Path("a.md"), "# Title\n\nSome *text*.\n");
  genfix::WriteFile(Path("b.MARKDOWN"), "# Title\n\nSome *text*.\n");
  genfix::WriteFile(Path("c.txt"), "# Title\n\nSome *text*.\n");
  // The notation tells the two readings apart: read as Markdown the star and hash marks turn into
  // styles, read as notation they come back as typed. The c.txt and a.md rows show that --from
  // wins over the name in both directions.
  const struct {
    const char* file;
    const char* options;
    const char* notation;
  } cases[] = {
      {"a.md", "", "{b}Title{/b}\n\nSome {i}text{/i}.\n"},
      {"b.MARKDOWN", "", "{b}Title{/b}\n\nSome {i}text{/i}.\n"},
      {"c.txt", "--from markdown", "{b}Title{/b}\n\nSome {i}text{/i}.\n"},
      {"c.txt", "", "# Title\n\nSome *text*.\n"},
      {"a.md", "--from notation", "# Title\n\nSome *text*.\n"},
  };
  for (const auto& c : cases) {
    // Each round writes the same file r, so a failed make has to end the test here; otherwise
    // extract would read the reader of the round before.
    ASSERT_EQ(Tavrin("make " + Path(c.file) + " -o " + Path("r") + " " + c.options).code, 0) << c.file << c.options;
    EXPECT_EQ(Tavrin("extract " + Path("r")).out, c.notation) << c.file << " " << c.options;
  }
  // This reads the reader left by the last row, a.md taken as notation, where "# Title" is no
  // heading, so the title falls back to the name without its extension.
  EXPECT_EQ(Tavrin("extract --options " + Path("r")).out.substr(0, 12), "--title 'a' ") << "the file's name";
  // The title: --title, else the first level-1 heading, else the file's name.
  ASSERT_EQ(Tavrin("make " + Path("a.md") + " -o " + Path("r")).code, 0);
  EXPECT_EQ(Tavrin("extract --options " + Path("r")).out.substr(0, 16), "--title 'Title' ");
  ASSERT_EQ(Tavrin("make " + Path("a.md") + " -o " + Path("r") + " --title Given").code, 0);
  EXPECT_EQ(Tavrin("extract --options " + Path("r")).out.substr(0, 16), "--title 'Given' ");
  // A level-2 heading alone gives no title, so the file's name is used.
  genfix::WriteFile(Path("untitled.md"), "## A section\n");
  ASSERT_EQ(Tavrin("make " + Path("untitled.md") + " -o " + Path("r")).code, 0);
  EXPECT_EQ(Tavrin("extract --options " + Path("r")).out.substr(0, 19), "--title 'untitled' ");
  genfix::WriteFile(Path("menu.md"), "# T\n\n## One\n");
  ASSERT_EQ(Tavrin("make " + Path("menu.md") + " -o " + Path("r") + " --no-menu").code, 0);
  EXPECT_EQ(Tavrin("extract " + Path("r")).out, "{b}T{/b}\n\n{b}One{/b}\n");
  ASSERT_EQ(Tavrin("make - --from markdown -o " + Path("r"), "", "echo '## Piped' |").code, 0);
  EXPECT_EQ(Tavrin("extract " + Path("r")).out, "  1{@3} Piped\n\n{b}Piped{/b}\n");
}

TEST_F(MarkdownCliTest, RefusesOptionsThatDoNotGoWithMarkdown) {
  // The test writes no files: code 2 stands for a command line that is refused, while an error in
  // the document gives code 1, as in the next test.
  genfix::Result r = Tavrin("make a.md -o b --from html");
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.err, "tavrin: --from takes markdown or notation, not 'html'\nsee tavrin --help\n");
  r = Tavrin("check a.md --literal");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("--literal is for the notation"), std::string::npos) << r.err;
  EXPECT_EQ(Tavrin("extract r --no-menu").code, 2);
}

// An error of the Markdown stops the making at its place, and nothing is written.
TEST_F(MarkdownCliTest, ErrorsNameTheMarkdownFileLineAndColumn) {
  // Both errors must come from one run, so the first may not end the checking. The link starts
  // after the four characters of "See ", at column 5; code is indented by 4 of the 80 columns, so
  // column 77 is the first that does not fit.
  genfix::WriteFile(Path("bad.md"), "# Guide\n\nSee [the part](#missing).\n\n```\n" + std::string(90, 'x') + "\n```\n");
  genfix::Result r = Tavrin("make " + Path("bad.md") + " -o " + Path("out"));
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find(Path("bad.md") + ":3:5: error: no heading has the anchor #missing"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(Path("bad.md") + ":6:77: error: the code line is 90 columns wide"), std::string::npos) << r.err;
  EXPECT_FALSE(genfix::ReadFile(Path("out")).size() > 0);
  // The missing anchor is still an error under --wrap, so only the absence of the code line
  // message is checked, not the exit code.
  r = Tavrin("check " + Path("bad.md") + " --wrap");
  EXPECT_EQ(r.err.find("code line"), std::string::npos) << "--wrap folds the code line: " << r.err;
  r = Tavrin("check " + kGuide);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("widest line 80 of 80 columns (line 33)"), std::string::npos)
      << "the widest line is the table's, at its Markdown line: " << r.out;
}

// One reader per target from the fixture README: its notation back out, and that notation
// with the options extract reports makes the very same file again.
class MarkdownTargetTest : public genfix::TavrinRunTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MarkdownTargetTest, MakesAReaderThatTheExtractedNotationMakesAgain) {
  const std::string target = GetParam();
  // The target is part of both names, so the three instances do not write to the same files.
  std::string first = Path("first-" + target), second = Path("second-" + target);
  genfix::Result r = Tavrin("make " + kGuide + " -o " + first + " --target " + target + " --allow file");
  ASSERT_EQ(r.code, 0) << r.err;
  genfix::Result notation = Tavrin("extract " + first);
  genfix::Result options = Tavrin("extract --options " + first);
  ASSERT_EQ(notation.code, 0);
  // Two sections share the name Usage, yet each pick leads to its own line, 29 and 49.
  EXPECT_NE(notation.out.find("  1{@17} Install\n  2{@29} Usage\n  3{@49} Usage\n"), std::string::npos) << notation.out;
  EXPECT_EQ(options.out.substr(0, 36), "--title 'Tally Guide' --allow file -");
  genfix::WriteFile(Path("extracted.txt"), notation.out);
  // The output's last character, its line end, is cut so that the options can stand inside one
  // shell command.
  std::string opts = options.out.substr(0, options.out.size() - 1);
  // The .txt name makes this run read the text as notation, not as Markdown; the title comes from
  // the extracted options, not from the name.
  r = Tavrin("make " + Path("extracted.txt") + " -o " + second + " --target " + target + " " + opts);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(genfix::ReadFile(first), genfix::ReadFile(second)) << "the same reader byte for byte";
  std::string made = genfix::ReadFile(first);
  // The file is of its target's kind: an ELF program, a .COM within its segment, a page.
  const std::string kinds[][2] = {{"posix",
                                   "\x7F"
                                   "ELF"},
                                  {"dos", ""},
                                  {"web", "<!DOCTYPE html>"}};
  // Only the row of the current target is checked. rfind from position 0 matches nothing but a
  // prefix, and the empty opening of dos matches any file, so there the size is the real check.
  // "ELF" is a separate literal because E would otherwise be read as part of the hex escape.
  for (const auto& [name, opening] : kinds) {
    if (target != name) continue;
    EXPECT_EQ(made.rfind(opening, 0), 0u) << made.substr(0, 40);
    if (name == "dos") {
      // A .COM is loaded at offset 256 of a 65536-byte segment, which leaves 65536 - 256 = 65280
      // bytes.
      EXPECT_LE(made.size(), 65280u);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, MarkdownTargetTest, ::testing::Values("posix", "dos", "web"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
