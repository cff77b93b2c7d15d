// Characters that code page 437 lacks: --replace-missing writes a look-alike or "?", with one
// warning per character; a title takes them as the text does; a reader made without --title
// is titled with its file's name.
#include <gtest/gtest.h>

#include "tests/generator/generator_fixture.h"

namespace {

using genfix::Result;

tavrin::TextOptions ReplaceMissing() {
  tavrin::TextOptions text;
  text.replaceMissing = true;
  return text;
}

TEST(ReplaceMissingTest, WritesTheNearestFormOrAQuestionMark) {
  struct Case {
    const char* source;
    std::string body;
  } cases[] = {
      {"\xE2\x9C\x93 done\n", "\xFB done\r"},                  // check mark: the square root sign
      {"\xE2\x98\x85\xE2\x98\x86\n", "**\r"},                  // stars
      {"\xCE\x91\xCE\xB2\xCE\xB3\n", "A\xE1?\r"},              // Alpha as A; beta has its glyph; gamma none
      {"a \xE2\x87\x92 b \xE2\x9F\xB6 c\n", "a => b -> c\r"},  // arrows
      {"\xF0\x9F\x8E\x89!\n", "?!\r"},                         // an emoji
      {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD\xE2\x9C\x94\xEF\xB8\x8F\n", "?\xFB\r"},  // skin tone, variation selector
      {"\xE2\x80\x94 caf\xC3\xA9\n", "-- caf\x82\r"},  // what has a nearest form or glyph keeps it
  };
  for (const Case& c : cases) {
    genfix::Made made = genfix::MakeWith(c.source, ReplaceMissing());
    ASSERT_FALSE(made.refused) << c.source << made.messages;
    EXPECT_EQ(genfix::BodyOf(made), c.body) << c.source;
  }
}

TEST(ReplaceMissingTest, WarnsOncePerCharacterWithItsCountAndFirstPlace) {
  std::string source = "ok \xE2\x9C\x93\n\xE2\x9C\x93 \xE2\x98\x85 \xE2\x9C\x93\n\xF0\x9F\x8E\x89\n";
  genfix::Made made = genfix::MakeWith(source, ReplaceMissing());
  EXPECT_FALSE(made.refused);
  EXPECT_EQ(made.messages,
            "1:4: warning: U+2713 is not in code page 437 (3 times, the first here); written as \xE2\x88\x9A\n"
            "2:3: warning: U+2605 is not in code page 437; written as *\n"
            "3:1: warning: U+1F389 is not in code page 437; written as ?\n");
  // Without the option they are errors, as before, and nothing is made.
  genfix::Made refused = genfix::MakeWith(source, {});
  EXPECT_TRUE(refused.refused);
  EXPECT_EQ(refused.messages,
            "1:4: error: U+2713 is not in code page 437 (3 times, the first here)\n"
            "2:3: error: U+2605 is not in code page 437\n"
            "3:1: error: U+1F389 is not in code page 437\n");
}

class TitleTest : public genfix::TavrinRunTest {
 protected:
  // The title of a reader made with `args`, as extract --options gives it back.
  std::string TitleOf(const std::string& args, Result* made = nullptr) {
    Result r = Tavrin("make " + args + " -o " + Path("reader") + " --viewer " + Path("viewer"));
    if (made != nullptr) *made = r;
    if (r.code != 0) return "refused: " + r.err;
    std::string options = Tavrin("extract --options " + Path("reader")).out;
    return options.substr(0, options.find(" --allow"));
  }
};

TEST_F(TitleTest, ATitleTakesTheCharactersAsTheTextDoes) {
  genfix::WriteFile(Path("doc.txt"), "hello\n");
  Result r;
  EXPECT_EQ(TitleOf(Path("doc.txt") + " --title 'Br\xC3\xB8"
                                      "d \xE2\x80\x94 ok'",
                    &r),
            "--title 'Brod -- ok'");
  EXPECT_EQ(r.err, Path("doc.txt") + ": warning: the title: '\xC3\xB8' is not in code page 437; written as o\n" +
                       Path("doc.txt") +
                       ": warning: the title: '\xE2\x80\x94' is not in code page 437; written as --\n");
  EXPECT_EQ(TitleOf(Path("doc.txt") + " --title 'Br\xC3\xB8"
                                      "d' --strict"),
            "refused: " + Path("doc.txt") +
                ": error: the title is refused: '\xC3\xB8' is not in code page 437; without --strict it is written "
                "as o\n");
  EXPECT_EQ(TitleOf(Path("doc.txt") + " --title 'Party \xF0\x9F\x8E\x89'").substr(0, 8), "refused:");
  EXPECT_EQ(TitleOf(Path("doc.txt") + " --title 'Party \xF0\x9F\x8E\x89 \xE2\x9C\x93' --replace-missing"),
            "--title 'Party ? \xE2\x88\x9A'");
  Result both = Tavrin("check " + Path("doc.txt") + " --strict --replace-missing");
  EXPECT_EQ(both.code, 2);
  EXPECT_EQ(both.err, "tavrin: --strict and --replace-missing do not go together\nsee tavrin --help\n");
}

TEST_F(TitleTest, WithoutTitleTheFileNameIsTheTitle) {
  struct Case {
    const char* file;
    std::string title;
  } cases[] = {
      // clang-format off
      {"guide.txt", "--title 'guide'"},
      {"grep.1.txt", "--title 'grep.1'"},
      {"README", "--title 'README'"},
      {".notes", "--title '.notes'"},
      {"caf\xC3\xA9 m\xC3\xB8" "de.txt", "--title 'caf\xC3\xA9 mode'"},
      // clang-format on
  };
  for (const Case& c : cases) {
    genfix::WriteFile(Path(c.file), "hello\n");
    EXPECT_EQ(TitleOf("'" + Path(c.file) + "'"), c.title) << c.file;
  }
  EXPECT_EQ(TitleOf(Path("guide.txt") + " --title ''"), "--title ''") << "an empty title given stays empty";
  Result piped = Tavrin("make - -o " + Path("piped") + " --viewer " + Path("viewer") + " < " + Path("guide.txt"));
  ASSERT_EQ(piped.code, 0) << piped.err;
  std::string options = Tavrin("extract --options " + Path("piped")).out;
  EXPECT_EQ(options.substr(0, options.find(" --allow")), "--title ''") << "standard input has no name";
  // A name the title bar cannot show leaves it empty, with a word on --title.
  std::string wide = std::string(90, 'w') + ".txt";
  genfix::WriteFile(Path(wide), "hello\n");
  Result r;
  EXPECT_EQ(TitleOf(Path(wide), &r), "--title ''");
  EXPECT_EQ(r.err, Path(wide) + ": warning: the file's name cannot be the title; give one with --title\n");
}

}  // namespace
