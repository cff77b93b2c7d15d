// The tavrin program as a user runs it: exit codes, the files it writes and leaves alone.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "tests/generator/generator_fixture.h"
#include "tools/tavrin/reader_image.h"
#include "tools/tavrin/text_codes.h"

namespace {

namespace fs = std::filesystem;

using genfix::Result;

// Runs the tavrin program with argument strings and checks its exit code, its two output streams
// and the files in the test directory. A test writes its input under Path(), calls Tavrin(), and
// often feeds the reader just made to extract, so that make is judged by what can be read back.
// The tests share a convention for exit codes: 0 for success, 1 for a document, viewer or option
// value that is refused, 2 for a command line that cannot be understood. MakeArgs relies on a file
// named viewer being in the directory before the test body starts; one test overwrites it to get a
// refusal.
class CliTest : public genfix::TavrinRunTest {
 protected:
  // Only names inside the test directory are taken, since both go through Path(). The result ends
  // after the viewer's path, so a test adds more options by appending a string that starts with a
  // blank.
  std::string MakeArgs(const std::string& doc, const std::string& out) const {
    return "make " + Path(doc) + " -o " + Path(out) + " --viewer " + Path("viewer");
  }

  // The directory's entries, to see that nothing was left behind.
  std::vector<std::string> Entries() const {
    // directory_iterator gives entries in no specified order, so the names are sorted; otherwise
    // two listings of an unchanged directory could compare unequal.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// A usage error gives its reason and where to read on, not the whole usage, which would
// scroll the reason off a small window.
TEST_F(CliTest, UsageErrorsExitTwoWithTheirReason) {
  // None of these files is written here, as each fault shows in the words alone. The last two rows
  // pin the effect of "--": in "make -- a -o b" the word -o has become a second file name, so the
  // complaint is about one file too many and not about a missing -o.
  const std::pair<const char*, const char*> cases[] = {
      {"", "no command given"},
      {"frobnicate x", "unknown command 'frobnicate'"},
      {"make", "make needs a file"},
      {"make doc.txt", "make needs -o OUT"},
      {"make doc.txt -o", "-o needs a value"},
      {"check doc.txt --raw", "check takes no --raw"},
      {"extract r --title x", "extract takes no --title"},
      {"make a -o b --allow sometimes", "--allow takes none, printer or file, not 'sometimes'"},
      {"make a -o b --margin x", "--margin takes a number"},
      {"make a -o b --colors 1,2", "--colors takes three hex bytes: STATUS,NORMAL,HIGHLIGHT"},
      {"make a -o b --colors 1,2,zz", "--colors takes three hex bytes: STATUS,NORMAL,HIGHLIGHT"},
      {"check a b", "one file only: 'b' is one too many"},
      {"extract r --raw --options", "--raw and --options do not go together"},
      {"extract r --wrap", "extract takes no --wrap"},
      {"extract r --strict", "extract takes no --strict"},
      {"version", "unknown command 'version'"},
      {"check -- a b", "one file only: 'b' is one too many"},
      {"make -- a -o b", "one file only: '-o' is one too many"},
  };
  // The whole of stderr is compared, so a second message or the full usage text would fail here,
  // and stdout has to stay empty for callers that pipe it.
  for (const auto& [args, reason] : cases) {
    Result r = Tavrin(args);
    EXPECT_EQ(r.code, 2) << args;
    EXPECT_EQ(r.err, "tavrin: " + std::string(reason) + "\nsee tavrin --help\n") << args;
    EXPECT_EQ(r.out, "") << args;
  }
}

TEST_F(CliTest, VersionExitsZero) {
  // This test writes no doc.txt, so the third case shows that --version after a verb and its file
  // is answered without the file being needed.
  for (const char* args : {"--version", "make --version", "check doc.txt --version"}) {
    Result r = Tavrin(args);
    EXPECT_EQ(r.code, 0) << args;
    EXPECT_EQ(r.out, "Tavrin " TAVRIN_VERSION " generator\n") << args;
    EXPECT_EQ(r.err, "") << args;
  }
}

TEST_F(CliTest, HelpExitsZero) {
  // The last case asks through a verb. The texts looked for below therefore have to survive the
  // cutting down of the usage for make as well.
  for (const char* args : {"--help", "help", "make --help"}) {
    Result r = Tavrin(args);
    EXPECT_EQ(r.code, 0) << args;
    EXPECT_NE(r.out.find("Notation:"), std::string::npos) << args;
    for (const char* option : {"--wrap", "--literal", "--strict", "iconv -f latin1 -t utf-8"})
      EXPECT_NE(r.out.find(option), std::string::npos) << option;
  }
}

// A verb's --help (or `help VERB`) is the usage without the other verbs' lines and the options
// the verb does not take; its synopsis opens it as the whole usage's does.
TEST_F(CliTest, AVerbsHelpShowsThatVerbsLines) {
  // The full usage is the control for both lists below. A text expected to be left out of a verb's
  // help must first be found here; without that, a misspelt or reworded entry would pass because
  // it occurs nowhere.
  Result whole = Tavrin("--help");
  struct HelpCase {
    const char* args;
    const char* first;                 // the first line's start
    std::vector<const char*> shown;    // texts of the whole usage that it keeps
    std::vector<const char*> dropped;  // and those it leaves out
  };
  // The same option can be kept in one row and dropped in another: --viewer belongs to make and is
  // left out for check. The extract row's start ends in an empty line, which proves that its
  // synopsis is a single line with nothing of the other verbs after it.
  const HelpCase cases[] = {
      {"make --help",
       "usage: tavrin make DOC -o OUT",
       {"make     writes OUT", "  --viewer PATH", "  --wrap ", "[--target NAME]", "Notation:", "Exit codes:"},
       {"tavrin check", "tavrin extract", "check    checks", "extract  prints"}},
      {"help check",
       "usage: tavrin check DOC [--title TEXT]",
       {"check    checks DOC", "  --margin N", "  --target ", "Exit codes:"},
       {"tavrin make", "tavrin extract", "make     writes", "  --viewer PATH", "[--target NAME]"}},
      {"extract r --help",
       "usage: tavrin extract READER [--raw | --options] [--cp437]\n\n",
       {"extract  prints the document", "         --options: the make options", "Exit codes:"},
       {"tavrin make", "tavrin check", "  --title TEXT", "  --wrap ", "on a colour screen"}},
  };
  for (const HelpCase& c : cases) {
    Result r = Tavrin(c.args);
    EXPECT_EQ(r.code, 0) << c.args;
    // rfind with position 0 can match only at the very start, so this is a test for a prefix; a
    // match further on gives npos.
    EXPECT_EQ(r.out.rfind(c.first, 0), 0u) << c.args << ":\n" << r.out;
    for (const char* text : c.shown) {
      EXPECT_NE(whole.out.find(text), std::string::npos) << text;
      EXPECT_NE(r.out.find(text), std::string::npos) << c.args << " shows " << text << ":\n" << r.out;
    }
    for (const char* text : c.dropped) {
      EXPECT_NE(whole.out.find(text), std::string::npos) << text;
      EXPECT_EQ(r.out.find(text), std::string::npos) << c.args << " leaves out " << text << ":\n" << r.out;
    }
  }
}

// After "--" every word is a file, one that starts with "-" too.
TEST_F(CliTest, DoubleDashEndsTheOptions) {
  // The names must reach the program with their leading dashes. Path() would put the directory in
  // front of them, so the runs below change into the directory first and use bare names.
  genfix::WriteFile(Path("-doc.txt"), "Dashed\n");
  genfix::WriteFile(Path("--help"), "Helpful\n");
  Result dashed = Tavrin("check -- -doc.txt", "", "cd " + dir_ + " &&");
  // The 13 characters are 6 for the header (one character, the four of the title -doc, a line end)
  // and 7 for Dashed with its line end.
  EXPECT_EQ(dashed.code, 0) << dashed.err;
  // titled "-doc" by its name
  EXPECT_EQ(dashed.out,
            "-doc.txt: 13 of 1048576 characters, 1 of 65000 lines, widest line 6 of 80 columns (line 1)\n"
            "-doc.txt: a DOS reader would also hold it (20000 characters, 6998 lines)\n");
  Result help = Tavrin("check -- --help", "", "cd " + dir_ + " &&");
  EXPECT_EQ(help.code, 0) << help.err;
  EXPECT_EQ(help.out.rfind("--help: ", 0), 0u) << help.out;
  // The viewer and output options stand before "--", because after it they would be read as file
  // names too.
  ASSERT_EQ(
      Tavrin("make --viewer " + Path("viewer") + " -o " + Path("out") + " -- -doc.txt", "", "cd " + dir_ + " &&").code,
      0);
  EXPECT_EQ(Tavrin("extract -- " + Path("out")).out, "Dashed\n");
}

TEST_F(CliTest, MakeWritesAnExecutableReaderThatExtractGivesBack) {
  std::string doc = "{#top}Guide\n1{@more} More\n\n{#more}{b}More{/b} text\t\xC3\xA9\n{@top}Back\n";
  genfix::WriteFile(Path("guide.txt"), doc);
  Result made =
      Tavrin(MakeArgs("guide.txt", "guide") + " --title 'My guide' --allow file --margin 2 --colors 70,07,0F");
  ASSERT_EQ(made.code, 0) << made.err;
  EXPECT_EQ(made.err, "");
  struct stat info;
  ASSERT_EQ(stat(Path("guide").c_str(), &info), 0);
  // The mask drops the file type bits of st_mode and leaves the permissions, which must let
  // everyone run the reader.
  EXPECT_EQ(info.st_mode & 0777, 0755u);
  // Equal sizes show that this document went into room the viewer already has, and was not
  // appended to it.
  EXPECT_EQ(fs::file_size(Path("guide")), fs::file_size(Path("viewer")));

  // "More text" takes 9 columns, so 7 blanks bring the next character to the stop at 16. The
  // margin of 2 does not shift the stop.
  Result back = Tavrin("extract " + Path("guide"));
  EXPECT_EQ(back.code, 0) << back.err;
  // The tab is written as the blanks to its stop, column 16.
  EXPECT_EQ(back.out, "Guide\n1{@4} More\n\n{b}More{/b} text       \xC3\xA9\n{@1}Back\n");
  Result options = Tavrin("extract " + Path("guide") + " --options");
  EXPECT_EQ(options.out, "--title 'My guide' --allow file --margin 2 --colors 70,07,0F\n");
  // The expected literal is split after each \x0F because a hex escape swallows every hex digit
  // that follows it: \x0F4 would be read as one escape instead of the link code and the digit 4.
  Result raw = Tavrin("extract " + Path("guide") + " --raw");
  EXPECT_EQ(raw.out,
            "fMy guide\rGuide\r1\x0F"
            "4 More\r\r\x06More\x05 text       \x82\r\x0F"
            "1Back\r");

  // The extracted text and options make the same reader again.
  genfix::WriteFile(Path("again.txt"), back.out);
  ASSERT_EQ(Tavrin(MakeArgs("again.txt", "again") + " " + options.out).code, 0);
  // Equal bytes are a stronger check than equal text: again.txt has line numbers for labels and
  // blanks for the tab, yet must give the same reader. The title comes from the extracted options,
  // so the new file name does not alter it.
  EXPECT_EQ(genfix::ReadFile(Path("again")), genfix::ReadFile(Path("guide")));
}

TEST_F(CliTest, RefusedDocumentWritesNothingAndLeavesTheInput) {
  std::string doc = "fine\nbad {@9} link\n" + std::string(81, 'w') + "\n";
  genfix::WriteFile(Path("bad.txt"), doc);
  fs::file_time_type before = fs::last_write_time(Path("bad.txt"));
  // The listing is taken after the document is written and before the run, so any file the refused
  // run leaves behind makes the two lists differ.
  std::vector<std::string> entries = Entries();
  Result r = Tavrin(MakeArgs("bad.txt", "bad"));
  EXPECT_EQ(r.code, 1);
  std::string file = Path("bad.txt");
  EXPECT_EQ(r.err,
            file + ":2:5: error: a link to line 9, which does not exist: the text has 3 lines\n" + file +
                ":3:81: error: the line is 81 columns wide; 80 fit beside a margin of 0 (--wrap folds wide lines)\n");
  EXPECT_FALSE(fs::exists(Path("bad")));
  EXPECT_EQ(Entries(), entries) << "no temporary file is left";
  EXPECT_EQ(genfix::ReadFile(Path("bad.txt")), doc);
  EXPECT_EQ(fs::last_write_time(Path("bad.txt")), before);
}

TEST_F(CliTest, ARefusalKeepsAnEarlierOutput) {
  // The document is good here and the viewer is at fault. The error therefore names the viewer's
  // path, and the file already at the output path must keep its content.
  genfix::WriteFile(Path("doc.txt"), "x\n");
  genfix::WriteFile(Path("old"), "the reader made yesterday");
  genfix::WriteFile(Path("viewer2"), "not a viewer at all");
  Result r = Tavrin("make " + Path("doc.txt") + " -o " + Path("old") + " --viewer " + Path("viewer2"));
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "tavrin: " + Path("viewer2") + ": no locator mark: this is not a Tavrin viewer or reader\n");
  EXPECT_EQ(genfix::ReadFile(Path("old")), "the reader made yesterday");
}

TEST_F(CliTest, AViewerWithTwoMarksIsRefused) {
  // Two whole viewers end to end give a file with two locator marks, so the place of the block is
  // ambiguous. It replaces the viewer that MakeArgs names, and extract has to refuse the same file
  // as well.
  std::vector<uint8_t> twice = genfix::FakeViewer();
  std::vector<uint8_t> again = genfix::FakeViewer();
  twice.insert(twice.end(), again.begin(), again.end());
  genfix::WriteFile(Path("viewer"), std::string(twice.begin(), twice.end()));
  genfix::WriteFile(Path("doc.txt"), "x\n");
  Result r = Tavrin(MakeArgs("doc.txt", "out"));
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("the locator mark occurs 2 times"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(Path("out")));
  EXPECT_EQ(Tavrin("extract " + Path("viewer")).code, 1);
}

// The real viewers, and files made of them that cannot run as the reader asked for.
struct ViewerFileCase {
  // Also the file's name in the test directory, with ".out" added for the reader made from it, so
  // it must be unique in the table and usable as a file name.
  const char* name;
  // A function, so that the large program files are read when their case runs and not all while
  // the table is built.
  std::function<std::string()> bytes;
  const char* target;  // the options of the run: "" or "--target dos"
  const char* said;    // empty: the reader is made
};

std::string FileOf(const char* path) { return genfix::ReadFile(path); }

// The file up to `more` bytes after the end of its block; -1 for the block alone.
std::string AroundBlock(const std::string& file, long more) {
  std::vector<uint8_t> image(file.begin(), file.end());
  std::string why;
  // Without a block the start counts as 0, and the cut is then measured from the front of the
  // file.
  size_t start = tavrin::FindBlock(image, why).value_or(0);
  // Gives exactly kBlockSize bytes and drops the program in front of the block. With 16 instead of
  // -1, everything in front is kept and the file ends 16 bytes after the block.
  if (more < 0) return file.substr(start, kBlockSize);
  return file.substr(0, start + kBlockSize + static_cast<size_t>(more));
}

TEST_F(CliTest, TakesOnlyAWholeViewerOfTheTarget) {
  // The rows pair each kind of viewer with a right and a wrong target. A web viewer is taken with
  // or without --target web, while a DOS viewer needs --target dos. The block-alone and cut files
  // still hold a complete block, so finding the mark is not enough to accept a file. The 70000
  // bytes added in the last row exceed the limit of 65280 by themselves, whatever size the viewer
  // has.
  const ViewerFileCase cases[] = {
      {"reader", [] { return FileOf(TAVRIN_READER_PROGRAM); }, "", ""},
      {"viewer", [] { return FileOf(TAVRIN_VIEWER_PROGRAM); }, "", ""},
      {"dos-viewer", [] { return FileOf(TAVRIN_DOS_VIEWER_PROGRAM); }, "--target dos", ""},
      {"block-alone", [] { return AroundBlock(FileOf(TAVRIN_READER_PROGRAM), -1); }, "", "has no ELF header"},
      {"cut-after-the-block", [] { return AroundBlock(FileOf(TAVRIN_READER_PROGRAM), 16); }, "",
       "the file is cut short"},
      {"reader-as-dos", [] { return FileOf(TAVRIN_READER_PROGRAM); }, "--target dos", "not a DOS .COM"},
      {"dos-viewer-as-posix", [] { return FileOf(TAVRIN_DOS_VIEWER_PROGRAM); }, "",
       "this is the DOS viewer, a .COM program; make a DOS reader with --target dos"},
      {"dos-block-alone", [] { return AroundBlock(FileOf(TAVRIN_DOS_VIEWER_PROGRAM), -1); }, "--target dos",
       "does not start with the viewer's start-up code"},
      {"dos-cut-after-the-block", [] { return AroundBlock(FileOf(TAVRIN_DOS_VIEWER_PROGRAM), 16); }, "--target dos",
       "the file is cut short"},
      {"web-viewer", [] { return FileOf(TAVRIN_WEB_VIEWER_PROGRAM); }, "--target web", ""},
      {"web-viewer-without-target", [] { return FileOf(TAVRIN_WEB_VIEWER_PROGRAM); }, "", ""},
      {"web-viewer-as-dos", [] { return FileOf(TAVRIN_WEB_VIEWER_PROGRAM); }, "--target dos",
       "this is a web page, not a DOS .COM"},
      {"reader-as-web", [] { return FileOf(TAVRIN_READER_PROGRAM); }, "--target web", "this is not a web page"},
      {"dos-over-64-kib", [] { return FileOf(TAVRIN_DOS_VIEWER_PROGRAM) + std::string(70000, '\0'); }, "--target dos",
       "a .COM program holds at most 65280"},
  };
  genfix::WriteFile(Path("doc.txt"), "x\n");
  for (const ViewerFileCase& c : cases) {
    genfix::WriteFile(Path(c.name), c.bytes());
    std::string out = Path(std::string(c.name) + ".out");
    Result r = Tavrin("make " + Path("doc.txt") + " -o " + out + " --viewer " + Path(c.name) + " " + c.target);
    // An accepted viewer is tested by a round trip: extract is given no target, and must find the
    // text in POSIX, DOS and web readers alike.
    if (std::string(c.said).empty()) {
      EXPECT_EQ(r.code, 0) << c.name << ": " << r.err;
      EXPECT_EQ(Tavrin("extract " + out).out, "x\n") << c.name;
      continue;
    }
    EXPECT_EQ(r.code, 1) << c.name;
    // The message has to begin with the viewer's path and not the document's, so the user knows
    // which of the two files to replace.
    EXPECT_EQ(r.err.rfind("tavrin: " + Path(c.name) + ": ", 0), 0u) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << c.name << ": " << r.err;
    EXPECT_FALSE(fs::exists(out)) << c.name;
  }
}

TEST_F(CliTest, TheInputIsNeverTheOutput) {
  genfix::WriteFile(Path("doc.txt"), "x\n");
  // Input and output are the same path. The content is compared afterwards because an exit code of
  // 1 alone would not show that the document was left whole.
  Result r = Tavrin("make " + Path("doc.txt") + " -o " + Path("doc.txt") + " --viewer " + Path("viewer"));
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(genfix::ReadFile(Path("doc.txt")), "x\n");
}

TEST_F(CliTest, OptionValuesOutOfRangeAreRefused) {
  genfix::WriteFile(Path("doc.txt"), "x\n");
  // 80 is a proper number that is out of range, so this exits 1 with the document's name in front,
  // unlike "--margin x", which is a usage error and exits 2.
  Result margin = Tavrin(MakeArgs("doc.txt", "out") + " --margin 80");
  EXPECT_EQ(margin.code, 1);
  EXPECT_EQ(margin.err, Path("doc.txt") + ": error: the margin is 80; it may be 0 to 79\n");
  // All three values parse as hex, but 100 is 256 and does not fit a byte. It stands second, so
  // the normal colour is the one named.
  Result colour = Tavrin(MakeArgs("doc.txt", "out") + " --colors 8A,100,1E");
  EXPECT_EQ(colour.code, 1);
  EXPECT_EQ(colour.err, Path("doc.txt") + ": error: the normal colour must be 00 to FF (an attribute byte)\n");
  EXPECT_FALSE(fs::exists(Path("out")));
}

TEST_F(CliTest, CheckReportsTheSpaceUsed) {
  genfix::WriteFile(Path("doc.txt"), "ab\r\n{b}abc{/b}\r\n");
  // The 12 characters are 3 for the header with the title T, 3 for ab and its line end, and 6 for
  // the second line: two bold codes, abc and a line end. Each CR LF of the source counts as one
  // character. The bold codes count as characters but take no columns, so the widest line is 3,
  // and a margin of 4 leaves 76 of 80.
  Result r = Tavrin("check " + Path("doc.txt") + " --title T --margin 4");
  EXPECT_EQ(r.code, 0) << r.err;
  // A POSIX reader's limits, and whether a DOS reader would take the text as well.
  EXPECT_EQ(r.out, Path("doc.txt") +
                       ": 12 of 1048576 characters, 2 of 65000 lines, widest line 3 of 76 columns (line 2)\n" +
                       Path("doc.txt") + ": a DOS reader would also hold it (20000 characters, 6998 lines)\n");
  // A web target reports the same limits as no target at all, so its output must equal the first
  // run's. For dos the smaller limits take their place and the second line, on whether a DOS
  // reader would do, is gone.
  for (const char* target : {"dos", "web"}) {
    Result t = Tavrin("check " + Path("doc.txt") + " --title T --margin 4 --target " + target);
    EXPECT_EQ(t.code, 0) << t.err;
    EXPECT_EQ(t.out, std::string(target) == "dos"
                         ? Path("doc.txt") +
                               ": 12 of 20000 characters, 2 of 6998 lines, widest line 3 of 76 columns (line 2)\n"
                         : r.out)
        << target;
  }
  genfix::WriteFile(Path("wide.txt"), std::string(81, 'x'));
  EXPECT_EQ(Tavrin("check " + Path("wide.txt")).code, 1);
}

TEST_F(CliTest, ShowsFiftyDiagnosticsAtMost) {
  std::string doc;
  for (int i = 0; i < 120; ++i) doc += "{zz}\n";
  genfix::WriteFile(Path("notation"), doc);
  Result r = Tavrin("check " + Path("notation"));
  EXPECT_EQ(r.code, 1);
  // Each of the 120 lines gives one error: 50 are printed, and one closing line counts the other
  // 70, which makes 51 line ends.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 51);
  EXPECT_NE(r.err.find(Path("notation") + ": 70 more not shown\n"), std::string::npos) << r.err;
}

TEST_F(CliTest, ReadsStandardInputAndCodePage437) {
  genfix::WriteFile(Path("doc.437"), "caf\x82 \xC9\xCD\xBB\n");
  // The file name "-" stands for standard input, which the redirection at the end of the string
  // supplies. --cp437 makes byte 82h an é and the next three box-drawing characters; extract then
  // writes UTF-8 unless it is given --cp437 too, which must return the original bytes.
  Result r = Tavrin("make - -o " + Path("out") + " --cp437 --viewer " + Path("viewer") + " <" + Path("doc.437"));
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Tavrin("extract " + Path("out")).out, "caf\xC3\xA9 \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\n");
  EXPECT_EQ(Tavrin("extract --cp437 " + Path("out")).out, "caf\x82 \xC9\xCD\xBB\n");
}

TEST_F(CliTest, NoTextFileIsRefusedWithOneMessage) {
  // The length of 20 is given because the bytes include zeros, at which a plain C string would
  // end. The literal is split after \x7F since the E of ELF is a hex digit and would be drawn into
  // the escape.
  genfix::WriteFile(Path("program"), std::string("\x7F"
                                                 "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0",
                                                 20) +
                                         "text");
  Result made = Tavrin(MakeArgs("program", "out"));
  EXPECT_EQ(made.code, 1);
  EXPECT_EQ(made.err, Path("program") + ": error: not a text file\n");
  EXPECT_FALSE(fs::exists(Path("out")));
  Result checked = Tavrin("check " + Path("program"));
  EXPECT_EQ(checked.code, 1);
  EXPECT_EQ(checked.err, Path("program") + ": error: not a text file\n");
  EXPECT_EQ(checked.out, "") << "nothing is measured";
}

// The longest line of a text in characters.
size_t Widest(const std::string& text) {
  // Notation in the text, such as {b}, is counted as it is written, so the result may exceed the
  // columns drawn but is not less for marked-up text.
  size_t widest = 0, width = 0;
  for (char c : text) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are skipped, so é, two bytes,
    // counts as one.
    if (c == '\n')
      widest = std::max(widest, width), width = 0;
    else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
      ++width;
  }
  // The last line may have no line end and would not have been compared in the loop.
  return std::max(widest, width);
}

// A manual page rendered to plain text in a wide terminal: hyphens, quotes, dashes and a
// copyright sign that code page 437 lacks, and lines of up to 97 columns.
TEST_F(CliTest, ARenderedManualPageGoesInWithWrap) {
  std::string page = std::string(TAVRIN_GENERATOR_FIXTURES) + "/tally.txt";
  // The margin of 1 leaves 79 columns, which is the bound that the extracted text is held to
  // below.
  std::string args = "make " + page + " -o " + Path("tally") + " --viewer " + Path("viewer") + " --margin 1";
  Result plain = Tavrin(args);
  EXPECT_EQ(plain.code, 1);
  EXPECT_NE(plain.err.find("(--wrap folds wide lines)"), std::string::npos) << plain.err;

  Result wrapped = Tavrin(args + " --wrap");
  ASSERT_EQ(wrapped.code, 0) << wrapped.err;
  // stderr is not empty on this successful run, since the replaced characters are reported there;
  // only errors must be absent.
  EXPECT_EQ(wrapped.err.find("error:"), std::string::npos) << wrapped.err;
  EXPECT_NE(wrapped.err.find("dashes, hyphens and minus signs: 3 written as -"), std::string::npos) << wrapped.err;
  EXPECT_NE(wrapped.err.find("copyright signs: 1 written as (c)"), std::string::npos) << wrapped.err;
  std::string back = Tavrin("extract " + Path("tally")).out;
  EXPECT_LE(Widest(back), 79u) << back;
  EXPECT_NE(back.find("    find . -name '*.c' -print0 | tally --files0-from=- --total=only\n"), std::string::npos)
      << "a line that fits stays as it was";
  EXPECT_NE(back.find("       Copyright (c) 2026 the authors"), std::string::npos) << back;

  // The same arguments passed a moment ago with replacements reported; adding --strict alone turns
  // that run into a refusal.
  EXPECT_EQ(Tavrin(args + " --wrap --strict").code, 1);
}

TEST_F(CliTest, CheckTakesTheTextOptions) {
  genfix::WriteFile(Path("code.txt"), "int main() { return 0; }\n");
  EXPECT_EQ(Tavrin("check " + Path("code.txt")).code, 1);
  // The braces of code are errors of the notation; the first of them says how to take them as text.
  genfix::WriteFile(Path("json.txt"), "{\n  \"a\": {\"b\": 1},\n  \"c\": {}\n}\n");
  Result json = Tavrin("check " + Path("json.txt"));
  EXPECT_EQ(json.code, 1);
  EXPECT_EQ(std::count(json.err.begin(), json.err.end(), '\n'), 3) << json.err;
  size_t hint = json.err.find("--literal takes every brace as text");
  EXPECT_NE(hint, std::string::npos) << json.err;
  // The second search starts one past the first hit, so it finds only a repeat: the advice may
  // appear in one message and not in each.
  EXPECT_EQ(json.err.find("--literal", hint + 1), std::string::npos) << "named once: " << json.err;
  Result literal = Tavrin("check " + Path("code.txt") + " --literal --wrap --strict");  // titled "code"
  EXPECT_EQ(literal.code, 0) << literal.err;
  // The 31 characters are 6 for the header with the title code and 25 for the line of 24 with its
  // line end. Under --literal each brace is plain text and takes a column.
  EXPECT_EQ(literal.out, Path("code.txt") +
                             ": 31 of 1048576 characters, 1 of 65000 lines, widest line 24 of 80 columns (line 1)\n" +
                             Path("code.txt") + ": a DOS reader would also hold it (20000 characters, 6998 lines)\n");
}

}  // namespace
