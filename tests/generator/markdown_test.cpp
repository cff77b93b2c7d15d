// Markdown in: what each construct becomes in the notation, the anchors of headings, the
// menu of the sections, and the messages of every step at their places in the Markdown file.
#include <gtest/gtest.h>

#include "tests/generator/generator_fixture.h"
#include "tests/support/case_name.h"
#include "tools/tavrin/extract.h"
#include "tools/tavrin/markdown_anchors.h"
#include "tools/tavrin/markdown_input.h"
#include "tools/tavrin/markdown_text.h"
#include "tools/tavrin/reader_image.h"

namespace {

using tavrin::TextOptions;

// The defaults are those most tests want, the menu on and no folding of code. The first argument
// is the menu and the second the wrap, so Markdown(false) turns off the menu alone.
TextOptions Markdown(bool menu = true, bool wrap = false) {
  TextOptions options;
  options.markdown = true;
  options.menu = menu;
  options.wrap = wrap;
  return options;
}

// The notation of a Markdown text that gives no error (the warnings of HTML are tested apart).
std::string Converted(const std::string& source, int width = 80, const TextOptions& options = Markdown()) {
  // The check is an EXPECT, so after an error the notation is still returned and the caller's
  // comparison shows it as well. Warnings do not fail the conversion.
  tavrin::Diagnostics diagnostics;
  std::string notation = tavrin::ConvertMarkdown(source, width, options, diagnostics);
  EXPECT_FALSE(diagnostics.HasErrors()) << source << genfix::Messages(diagnostics);
  return notation;
}

// It repeats whole strings, so a box-drawing character of three bytes works as a piece, which the
// count constructor of std::string cannot do.
std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// The width comes last with a default of 80, so only the rows about folding, cutting or the rule
// have to give one.
struct ConstructCase {
  const char* name;
  std::string markdown;
  std::string notation;
  int width = 80;
};

class MarkdownConstructTest : public ::testing::TestWithParam<ConstructCase> {};

TEST_P(MarkdownConstructTest, BecomesItsNotation) {
  const ConstructCase& c = GetParam();
  // The menu is off so that a row with a section shows its construct alone: menu lines would come
  // before the text and shift each {@N}, which counts lines of the notation.
  EXPECT_EQ(Converted(c.markdown, c.width, Markdown(false)), c.notation) << c.markdown;
}

INSTANTIATE_TEST_SUITE_P(
    Table, MarkdownConstructTest,
    ::testing::Values(
        // Inline text: emphasis italic, strong bold, both bold (runs do not nest on the screen),
        // strikethrough as its text, code as it stands with its braces literal.
        ConstructCase{"emphasis", "A *b* **c** ***d*** `{e}` ~~f~~ **g *h* i**.\n",
                      "A {i}b{/i} {b}c{/b} {b}d{/b} {{e} f {b}g h i{/b}.\n"},
        ConstructCase{"paragraphs", "One\nline.\n\nTwo.\n", "One line.\n\nTwo.\n"},
        ConstructCase{"hard breaks", "a  \nb\\\nc\n", "a\nb\nc\n"},
        ConstructCase{"folded", "aaa bbb ccc ddd\n", "aaa bbb\nccc ddd\n", 8},
        ConstructCase{"a word wider than the row is cut", "abcdefghij\n", "abcde\nfghij\n", 5},
        // Links: outside the document, the address in angle brackets; an autolink, the address.
        ConstructCase{"links out", "[site](https://x.org), <https://y.org>, www.z.org, <mailto:a@b.org>\n",
                      "site <https://x.org>, https://y.org, www.z.org, mailto:a@b.org\n"},
        ConstructCase{"images", "![a *b* c](p.png) [![Build](b.svg)](https://ci.org)\n",
                      "[image: a {i}b{/i} c] [image: Build] <https://ci.org>\n"},
        ConstructCase{"a link to a heading", "See [it](#part).\n\n### Part\n", "See {@3}it.\n\n{b}Part{/b}\n"},
        ConstructCase{"a digit after a link stays apart from its line number", "[2.0](#v-2)\n\n### v 2\n",
                      "{@3}{i}{/i}2.0\n\n{b}v 2{/b}\n"},
        ConstructCase{"html anchors",
                      "[a](#top) [b](#here)\n\n<a name=\"top\"></a>\n\n## Part\n\nText <a id=\"here\"></a>there.\n",
                      "{@3}a {@5}b\n\n{b}Part{/b}\n\nText there.\n"},
        ConstructCase{"html inline", "a <b>bold</b> word<br>next <!-- no -->\n", "a bold word\nnext\n"},
        ConstructCase{"html block", "<p align=\"center\">\n  <img src=\"x.png\">\n  Centred &amp; kept\n</p>\n",
                      "Centred & kept\n"},
        // Lists: bullets and numbers with a hanging indent, nested lists two columns further.
        ConstructCase{"bullets", "- one\n- two\n  - inner\n    - deepest\n",
                      "\xE2\x88\x99 one\n\xE2\x88\x99 two\n  - inner\n    \xE2\x88\x99 deepest\n"},
        ConstructCase{"numbers", "9. nine\n10. ten\n", "9.  nine\n10. ten\n"},
        ConstructCase{"parenthesis", "1) one\n2) two\n", "1) one\n2) two\n"},
        ConstructCase{"hanging indent", "- aaa bbb ccc\n", "\xE2\x88\x99 aaa\n  bbb\n  ccc\n", 6},
        ConstructCase{"tasks", "- [x] done\n- [ ] open\n", "\xE2\x88\x99 [x] done\n\xE2\x88\x99 [ ] open\n"},
        ConstructCase{"loose list", "- a\n\n- b\n", "\xE2\x88\x99 a\n\n\xE2\x88\x99 b\n"},
        ConstructCase{"list then text", "- a\n\nText\n", "\xE2\x88\x99 a\n\nText\n"},
        // Code as it stands, indented, never folded; a tab to the code's own stops of 8.
        ConstructCase{"fenced code", "```c\nint f() { return 1; }\n\n\tx;\n```\n",
                      "    int f() {{ return 1; }\n\n            x;\n"},
        ConstructCase{"indented code", "    a  {b}\n", "    a  {{b}\n"},
        ConstructCase{"code in a list", "- item\n\n  ```\n  code\n  ```\n", "\xE2\x88\x99 item\n\n      code\n"},
        // Quotes with a bar in the margin; a thematic break as a rule across the row.
        ConstructCase{"quote", "> a\n> b\n>\n> c\n", "\xE2\x94\x82 a b\n\xE2\x94\x82\n\xE2\x94\x82 c\n"},
        ConstructCase{"nested quote", "> a\n> > b\n", "\xE2\x94\x82 a\n\xE2\x94\x82\n\xE2\x94\x82 \xE2\x94\x82 b\n"},
        ConstructCase{"rule", "a\n\n---\n", "a\n\n" + Repeat("\xE2\x94\x80", 10) + "\n", 10},
        // Tables in box-drawing characters, the header bold, aligned as the delimiter row says.
        ConstructCase{"table", "| a | b |\n|---|--:|\n| x | yy |\n",
                      "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\xAC\xE2\x94\x80\xE2\x94\x80\xE2"
                      "\x94\x80\xE2\x94\x80\xE2\x94\x90\n"
                      "\xE2\x94\x82 {b}a{/b} \xE2\x94\x82  {b}b{/b} \xE2\x94\x82\n"
                      "\xE2\x95\x9E\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90\xE2\x95\xAA\xE2\x95\x90\xE2\x95\x90\xE2"
                      "\x95\x90\xE2\x95\x90\xE2\x95\xA1\n"
                      "\xE2\x94\x82 x \xE2\x94\x82 yy \xE2\x94\x82\n"
                      "\xE2\x94\x94\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\xB4\xE2\x94\x80\xE2\x94\x80\xE2"
                      "\x94\x80\xE2\x94\x80\xE2\x94\x98\n"}),
    tabletest::RowName());

// A table wider than the row: the widest column is narrowed and its cells folded within it,
// every line of the table as wide as the row.
TEST(MarkdownTableTest, AWideTableFoldsItsWidestColumnWithinTheRow) {
  // The second cell holds 30 words, about 150 columns, so it cannot fit in a row of 40, while the
  // Key column can keep its natural width.
  std::string source = "| Key | What |\n|---|---|\n| F | " + Repeat("word ", 30) + "|\n";
  std::string notation = Converted(source, 40);
  std::vector<std::string> lines;
  // The split relies on each line, the last one included, ending with a newline.
  for (size_t at = 0; at < notation.size();) {
    size_t end = notation.find('\n', at);
    lines.push_back(notation.substr(at, end - at));
    at = end + 1;
  }
  // The four lines of borders and header and five lines of folded cells make 9 here. Ending the
  // test on fewer also keeps the index 3 below within the vector.
  ASSERT_GT(lines.size(), 6u) << notation;
  for (const std::string& line : lines) {
    std::string shown = line;
    // Style codes take no room on the screen, so they are removed before the line is measured.
    for (const char* code : {"{b}", "{/b}"})
      for (size_t at; (at = shown.find(code)) != std::string::npos;) shown.erase(at, std::string(code).size());
    // The width is counted in columns, not bytes, since each box-drawing character takes three
    // bytes in UTF-8.
    EXPECT_EQ(tavrin::markdown::PageColumns(shown), 40) << line << "\n" << notation;
  }
  // After the top border, the header and the delimiter comes the first body line. The Key column
  // takes 7 columns with its bars, and the blanks and last bar take 3, so 30 are left: six words
  // make 29 and one blank pads them, while a seventh would need 34.
  EXPECT_EQ(lines[3], "\xE2\x94\x82 F   \xE2\x94\x82 word word word word word word  \xE2\x94\x82") << notation;
}

struct SlugCase {
  const char* name;
  const char* heading;
  const char* slug;
};

class SlugTest : public ::testing::TestWithParam<SlugCase> {};

// Slug looks at one heading by itself; telling repeated headings apart is the work of AnchorNames
// below. In "C++ & Rust" the signs are dropped and the blanks around & each become a dash, which
// gives c--rust with two dashes, not one.
TEST_P(SlugTest, NamesTheAnchorAsGitHubDoes) { EXPECT_EQ(tavrin::markdown::Slug(GetParam().heading), GetParam().slug); }

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, SlugTest, ::testing::Values(
    SlugCase{"words", "Getting Started!", "getting-started"},
    SlugCase{"each blank a dash", "C++ & Rust", "c--rust"},
    SlugCase{"digits first", "1. Intro", "1-intro"},
    SlugCase{"underscores and dashes stay", "foo_bar-baz", "foo_bar-baz"},
    SlugCase{"letters with marks stay", "\xC3\x9C" "ber uns", "\xC3\xBC" "ber-uns"},
    SlugCase{"emoji go", "Party \xF0\x9F\x8E\x89 time", "party--time"},
    SlugCase{"code", "The `make` step", "the-make-step"}),
    tabletest::RowName());
// clang-format on

TEST(AnchorNamesTest, RepeatedHeadingsCountOn) {
  // The object remembers the names it has given, so the order of the calls matters. The heading
  // "a-1" finds its own slug already taken by the second "A" and gets a suffix of its own, and the
  // next "A" goes on from its own count to a-2.
  tavrin::markdown::AnchorNames names;
  EXPECT_EQ(names.Take("A"), "a");
  EXPECT_EQ(names.Take("A"), "a-1");
  EXPECT_EQ(names.Take("a-1"), "a-1-1");
  EXPECT_EQ(names.Take("A"), "a-2");
}

// The menu: the sections under the title, a digit and a link each, the first links of the text.
TEST(MarkdownMenuTest, ListsTheSectionsUnderTheTitle) {
  std::string source = "# Title\n\nIntro [x](#b).\n\n## A\n\n### A.1\n\n## B\n";
  EXPECT_EQ(Converted(source),
            "{b}Title{/b}\n\n  1{@8} A\n  2{@12} B\n\nIntro {@12}x.\n\n{b}A{/b}\n\n{b}A.1{/b}\n\n{b}B{/b}\n");
  EXPECT_EQ(Converted(source, 80, Markdown(false)),
            "{b}Title{/b}\n\nIntro {@9}x.\n\n{b}A{/b}\n\n{b}A.1{/b}\n\n{b}B{/b}\n")
      << "--no-menu";
}

TEST(MarkdownMenuTest, TakesTheTopLevelAndAtMostNineSections) {
  std::string several = "# Title\n\nText\n\n# One\n\n## In one\n\n# Two\n";
  EXPECT_EQ(Converted(several).substr(0, 44), "{b}Title{/b}\n\n  1{@8} One\n  2{@12} Two\n\nText");
  // With no level-1 heading at all, the level-2 headings are the top level and fill the menu.
  std::string untitled = "Before\n\n## A\n\n## B\n";
  EXPECT_EQ(Converted(untitled), "  1{@6} A\n  2{@8} B\n\nBefore\n\n{b}A{/b}\n\n{b}B{/b}\n")
      << "without a title the menu comes first";
  // Ten sections are one more than the menu takes: entry 9 must be there, entry 10 must not, and
  // the heading of the tenth must still be in the text.
  std::string ten = "# T\n";
  for (int i = 1; i <= 10; ++i) ten += "\n## S" + std::to_string(i) + "\n";
  std::string notation = Converted(ten);
  EXPECT_NE(notation.find("  9{@"), std::string::npos) << notation;
  EXPECT_EQ(notation.find("  10{@"), std::string::npos) << notation;
  EXPECT_NE(notation.find("{b}S10{/b}"), std::string::npos) << "the tenth stays in the text";
}

TEST(MarkdownMenuTest, MakesTheMenuPicksOfTheReader) {
  genfix::Made made = genfix::MakeWith("# Guide\n\n## One\n\n## Two\n", Markdown());
  ASSERT_FALSE(made.refused) << made.messages;
  EXPECT_EQ(std::string(made.text.begin(), made.text.end()),
            "#Guide\r\x06Guide\x05\r\r  1\x0F"
            "6 One\r  2\x0F"
            "8 Two\r\r\x06One\x05\r\r\x06Two\x05\r");
  EXPECT_EQ(made.messages, "");
}

// Every message at its place in the Markdown file: the converter's own, and those of the
// notation's checks on the converted text, columns in characters.
struct PlaceCase {
  // The messages field holds the whole output, compared for equality, so an additional message or
  // a changed order fails a row just as a wrong place does.
  const char* name;
  std::string markdown;
  std::string messages;
  TextOptions options = Markdown();
};

class MarkdownPlaceTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(MarkdownPlaceTest, NamesThePlaceInTheMarkdownFile) {
  const PlaceCase& c = GetParam();
  // MakeWith is used instead of Converted because some messages arise only when the converted text
  // is checked, and their places have to be carried back to the Markdown source.
  EXPECT_EQ(genfix::MakeWith(c.markdown, c.options).messages, c.messages) << c.markdown;
}

// It starts from Markdown() so that the text is still read as Markdown; replaceMissing alone would
// leave that flag unset by this helper.
TextOptions ReplacingMissing() {
  TextOptions options = Markdown();
  options.replaceMissing = true;
  return options;
}

// A row of 80 less the code's indentation of 4 leaves 76 columns, so 77 is the shortest line that
// is too wide. The wrap test below uses the same text.
const std::string kWideCode = "Text\n\n```\n" + Repeat("x", 77) + "\n```\n";

// Columns count characters of the source, not bytes or converted columns: in "- café — bar" the
// dash is the 8th character though the 9th byte, and => written for one arrow does not move the
// place of the dash after it. For the wide table, n columns of one character need 4n + 1 columns
// of the row: 19 take 77, while 20 would take 81.
INSTANTIATE_TEST_SUITE_P(
    Table, MarkdownPlaceTest,
    ::testing::Values(
        PlaceCase{"a missing anchor is an error at the link", "# T\n\nSee [the part](#nowhere).\n",
                  "3:5: error: no heading has the anchor #nowhere (a heading's anchor is its text in lower case, "
                  "punctuation dropped, blanks as '-')\n"},
        PlaceCase{"a wide code line is an error at its line", kWideCode,
                  "4:77: error: the code line is 77 columns wide; 76 fit in the row beside the code's "
                  "indentation (--wrap folds it with a mark \xC2\xBB)\n"},
        PlaceCase{"a nearest form in a list item", "- caf\xC3\xA9 \xE2\x80\x94 bar\n",
                  "1:8: warning: dashes, hyphens and minus signs: 1 written as - (an em dash as --) here; --strict "
                  "refuses it\n"},
        PlaceCase{"after a link and a style run", "# T\n\nSee [x](#t), **b** \xE2\x80\xA6\n",
                  "3:20: warning: ellipses: 1 written as ... here; --strict refuses it\n"},
        PlaceCase{"in a table cell", "| a |\n|---|\n| \xE2\x80\x9Cq\xE2\x80\x9D |\n",
                  "3:3: warning: curly quotes, primes and acute accents: 2 written as ' and \", the first here; "
                  "--strict refuses them\n"},
        PlaceCase{"a character with no form", "Text\n\nIt costs 5 \xE2\x82\xAC.\n",
                  "3:12: error: U+20AC is not in code page 437; write EUR instead\n"},
        PlaceCase{"a look-alike with --replace-missing and a place after it", "A \xE2\x87\x92 b \xE2\x80\x94 c\n",
                  "1:7: warning: dashes, hyphens and minus signs: 1 written as - (an em dash as --) here; --strict "
                  "refuses it\n"
                  "1:3: warning: U+21D2 is not in code page 437; written as =>\n",
                  ReplacingMissing()},
        PlaceCase{"lines ended by a carriage return alone", "# T\r\rText \xE2\x80\x94 x\r",
                  "3:6: warning: dashes, hyphens and minus signs: 1 written as - (an em dash as --) here; --strict "
                  "refuses it\n"},
        PlaceCase{"bytes that are not UTF-8", "Line\r\nBad \xFF here\r\n",
                  "2:5: error: this is not UTF-8; it reads as Latin-1: convert it with iconv -f latin1 -t utf-8\n"},
        PlaceCase{"html", "a <span>b</span> <span>c</span>\n\n<!-- x -->\n",
                  "1:3: warning: HTML tag <span> dropped (2 times, the first here); the text between tags is "
                  "kept\n3:1: warning: HTML comment dropped\n"},
        PlaceCase{"a table too wide for one column each", "|" + Repeat(" a |", 27) + "\n|" + Repeat("---|", 27) + "\n",
                  "1:1: error: the table has 27 columns; 19 fit in the row, one character each\n"}),
    tabletest::RowName());

TEST(MarkdownCodeTest, WrapFoldsAWideCodeLineWithAMark) {
  // The same line that is an error without wrap becomes two: 76 characters fill the first, and the
  // one left over follows the mark, which stands inside the indentation's right edge and not in
  // the margin.
  std::string notation = Converted(kWideCode, 80, Markdown(true, true));
  EXPECT_EQ(notation, "Text\n\n    " + Repeat("x", 76) + "\n    \xC2\xBBx\n");
}

TEST(MarkdownTitleTest, TheFirstLevelOneHeadingIsTheTitleUnlessOneIsGiven) {
  // The heading need not open the file: a paragraph stands before it here. Its curly quotes must
  // arrive in the title as plain ones.
  genfix::Made made = genfix::MakeWith("Intro\n\n# The \xE2\x80\x9Cguide\xE2\x80\x9D\n", Markdown());
  EXPECT_EQ(std::string(made.text.begin(), made.text.begin() + 12), "#The \"guide\"");
  tavrin::BlockOptions given;
  // A title given in the block options wins over the heading. The carriage return in the expected
  // prefix shows that nothing follows Mine.
  given.title = {'M', 'i', 'n', 'e'};
  made = genfix::MakeWith("# The guide\n", Markdown(), given);
  EXPECT_EQ(std::string(made.text.begin(), made.text.begin() + 6), "#Mine\r");
  // Twenty times "long " is 100 characters, and 99 without the blank at the end. The title bar
  // shows 79, so 76 characters stay and the dots take the last three.
  made = genfix::MakeWith("# " + Repeat("long ", 20) + "\n", Markdown());
  // Index 0 holds the '#', so the cut title fills 1 to 79 and the line ends at 80. The size is
  // tested first because a shorter text must not be indexed there.
  EXPECT_EQ(made.text.size() > 80 && made.text[80] == '\r', true);
  EXPECT_EQ(std::string(made.text.begin() + 77, made.text.begin() + 80), "...");
  EXPECT_EQ(made.messages,
            "1:1: warning: the title (the first heading) is 99 columns wide; the title bar shows it cut to 79\n");
}

// The reader's text made from Markdown, extracted, made again: the same block text.
TEST(MarkdownRoundTripTest, TheExtractedNotationMakesTheSameText) {
  std::string source = genfix::ReadFile(std::string(TAVRIN_GENERATOR_FIXTURES) + "/guide.md");
  genfix::Made made = genfix::MakeWith(source, Markdown());
  ASSERT_FALSE(made.refused) << made.messages;
  tavrin::BlockOptions options;
  // The title is copied out of the made text, from after the '#' to the first carriage return, so
  // that the image is built with the same title its text carries.
  options.title.assign(made.text.begin() + 1, std::find(made.text.begin(), made.text.end(), '\r'));
  // The steps have to run in this order: the text is put into a stand-alone viewer image, the
  // block is searched for in that image, and extraction starts from where it was found. Each step
  // is asserted because the next one uses its result.
  std::vector<uint8_t> image = genfix::FakeViewer();
  std::string why;
  ASSERT_TRUE(tavrin::MakeReaderImage(image, made.text, options, why)) << why;
  std::optional<size_t> start = tavrin::FindBlock(image, why);
  ASSERT_TRUE(start) << why;
  tavrin::Extracted back = tavrin::ExtractDocument(tavrin::ReadBlock(image, *start), tavrin::Encoding::Utf8);
  tavrin::Diagnostics diagnostics;
  // The width and options must match those the text was made with, since another width would fold
  // the lines elsewhere and a missing menu would shift the links.
  EXPECT_EQ(back.notation, tavrin::ConvertMarkdown(source, 80, Markdown(), diagnostics))
      << "extract gives the converted text";
  // The second making uses the options that extraction returned, not Markdown(), as the text is
  // now notation.
  genfix::Made again = genfix::MakeFrom(back.notation, back.options);
  ASSERT_FALSE(again.refused) << again.messages;
  EXPECT_EQ(again.text, made.text);
}

// The extension counts whatever its case and whatever directory stands before it. It must be the
// whole extension after a dot, so "md" alone and ".mdx" do not qualify.
TEST(MarkdownNameTest, KnowsMarkdownByItsName) {
  EXPECT_TRUE(tavrin::IsMarkdownName("README.md"));
  EXPECT_TRUE(tavrin::IsMarkdownName("docs/Guide.MARKDOWN"));
  EXPECT_FALSE(tavrin::IsMarkdownName("notes.txt"));
  EXPECT_FALSE(tavrin::IsMarkdownName("md"));
  EXPECT_FALSE(tavrin::IsMarkdownName("a.mdx"));
}

}  // namespace

namespace {

// A file can nest quotes, lists and emphasis as deep as it is long: the blocks past what the
// row has room for are refused at their place, emphasis past any text's need reads as its text.
TEST(MarkdownHostileTest, DeepNestingIsRefusedOrReadFlatNeverACrash) {
  // Each level of quote takes two characters, so sixteen levels fill columns 1 to 32 and the
  // seventeenth starts at column 33, the place in the message. One message is expected for the
  // whole line, not one for each further level.
  std::string quotes;
  for (int i = 0; i < 20000; ++i) quotes += "> ";
  genfix::Made made = genfix::MakeWith(quotes + "x\n", Markdown());
  EXPECT_TRUE(made.refused);
  EXPECT_EQ(made.messages, "1:33: error: quotes and lists are nested more than 16 deep here; the row has no room\n");
  // The 20000 opening marks are matched by as many closing ones, so the pairs could all nest.
  // Unlike the quotes, this must still make a reader.
  std::string emphasis;
  for (int i = 0; i < 20000; ++i) emphasis += "*a ";
  emphasis += "b";
  for (int i = 0; i < 20000; ++i) emphasis += " c*";
  made = genfix::MakeWith(emphasis + "\n", Markdown());
  // The message is cut to 200 characters to keep a failure readable with an input this long.
  EXPECT_FALSE(made.refused) << made.messages.substr(0, 200);
  // The letters standing together with no star between them show that some of the marks were taken
  // as emphasis and removed, not all kept as text.
  EXPECT_NE(genfix::BodyOf(made).find("a a a"), std::string::npos);
}

}  // namespace
