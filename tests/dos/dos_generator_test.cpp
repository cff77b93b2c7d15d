// tavrin --target dos: a DOS reader is the DOS viewer with the document's block written in
// it exactly as in a reader for this system, and extract and check take it as they take
// any reader.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "document/document_block.h"
#include "tests/e2e/harness/reader_copy.h"

namespace {

namespace fs = std::filesystem;

// The code is the program's exit code, or -1 when it did not exit by itself, for example when a
// signal ended it.
struct Result {
  int code;
  std::string out, err;
};

// Reads in binary so that program images compare byte for byte. A file that cannot be opened gives
// an empty string, not a failure.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Each test works in a temporary folder of its own, removed afterwards with all in it, so no
// reader or output is left over from another test.
class DosGenerator : public testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X's in place with the name it has made.
    char pattern[] = "/tmp/tavrin-dosgen-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The command goes through the shell, which is what removes the quotes around a title such as 'A
  // guide'. Both outputs go to the same two files on every call, so they are read into the Result
  // before the next call overwrites them.
  Result Tavrin(const std::string& args) const {
    fs::path out = dir_ / "stdout", err = dir_ / "stderr";
    std::string command = std::string(TAVRIN_PROGRAM) + " " + args + " >" + out.string() + " 2>" + err.string();
    int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(err)};
  }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

const std::string kGuide = TAVRIN_DOS_GUIDE_TEXT;
// Begins with a blank because the tests append it straight to a path.
const std::string kOptions = " --allow file --margin 2 --title 'A guide' --colors 1E,17,1F";

// A block that cannot be read marks the test as failed but does not end it; the caller still gets
// a block to compare.
DocumentBlock BlockOf(const std::string& program) {
  DocumentBlock block{};
  std::string error;
  EXPECT_TRUE(e2e::ReadBlock(program, block, error)) << error;
  return block;
}

// The offset of the block in a program file: where its locator mark stands, less the mark's
// offset in the block.
size_t BlockOffset(const std::string& image) {
  size_t mark = image.find(std::string("\x05ZZZZZ", 6));
  EXPECT_NE(mark, std::string::npos);
  return mark - kLocatorOffset;
}

TEST_F(DosGenerator, WritesTheBlockAsForThisSystemAndNothingElse) {
  ASSERT_EQ(Tavrin("make --target dos " + kGuide + " -o " + Path("GUIDE.COM") + kOptions).code, 0);
  ASSERT_EQ(Tavrin("make " + kGuide + " -o " + Path("guide") + kOptions).code, 0);
  DocumentBlock dos = BlockOf(Path("GUIDE.COM")), posix = BlockOf(Path("guide"));
  // Compares the whole structure as raw bytes, so a difference in any field or unused byte counts.
  EXPECT_EQ(std::memcmp(&dos, &posix, sizeof dos), 0) << "the two readers' blocks differ";

  std::string viewer = ReadFile(TAVRIN_DOS_VIEWER), reader = ReadFile(Path("GUIDE.COM"));
  // Equal lengths come first, since the comparisons below use one offset for both images:
  // everything before the block and everything after it must be the viewer's own bytes.
  ASSERT_EQ(reader.size(), viewer.size());
  size_t at = BlockOffset(viewer);
  EXPECT_EQ(BlockOffset(reader), at);
  EXPECT_EQ(reader.substr(0, at), viewer.substr(0, at));
  EXPECT_EQ(reader.substr(at + kBlockSize), viewer.substr(at + kBlockSize));
  // The block itself must differ, or a plain copy of the viewer would pass the comparisons above.
  EXPECT_NE(reader.substr(at, kBlockSize), viewer.substr(at, kBlockSize));
}

TEST_F(DosGenerator, ExtractAndCheckTakeADosReader) {
  ASSERT_EQ(Tavrin("make --target dos " + kGuide + " -o " + Path("GUIDE.COM") + kOptions).code, 0);
  ASSERT_EQ(Tavrin("make " + kGuide + " -o " + Path("guide") + kOptions).code, 0);
  // The empty mode is a plain extract; the others carry their own leading blank because they are
  // appended to the path.
  for (const char* mode : {"", " --raw", " --options"}) {
    Result dos = Tavrin("extract " + Path("GUIDE.COM") + mode), posix = Tavrin("extract " + Path("guide") + mode);
    EXPECT_EQ(dos.code, 0) << mode << dos.err;
    // Without this, two empty outputs would pass as equal.
    EXPECT_FALSE(dos.out.empty()) << mode;
    EXPECT_EQ(dos.out, posix.out) << mode;
  }
  Result dos = Tavrin("check --target dos " + kGuide + kOptions), posix = Tavrin("check " + kGuide + kOptions);
  EXPECT_EQ(dos.code, 0) << dos.err;
  // The same counts, each against its target's limits; a POSIX check adds whether a DOS
  // reader would hold the text.
  size_t counted = dos.out.find(" characters, ");
  ASSERT_NE(counted, std::string::npos) << dos.out;
  // All that stands before the first " of ", the count included, serves as the prefix that both
  // outputs must share. The lengths 10 and 12 below are those of " of 20000 " and " of 1048576 ",
  // so only the limit may differ there.
  std::string count = dos.out.substr(0, dos.out.find(" of "));
  EXPECT_EQ(dos.out.substr(count.size(), 10), " of 20000 ") << dos.out;
  EXPECT_EQ(posix.out.substr(0, count.size() + 12), count + " of 1048576 ") << posix.out;
  // Everything after the first line must be exactly this one line. If there were no line end, find
  // gives npos, adding 1 wraps to 0, and the whole output is compared and fails.
  EXPECT_EQ(posix.out.substr(posix.out.find('\n') + 1),
            kGuide + ": a DOS reader would also hold it (20000 characters, 6998 lines)\n");
}

TEST_F(DosGenerator, RefusesAnUnknownTarget) {
  Result r = Tavrin("make --target amiga " + kGuide + " -o " + Path("GUIDE.COM"));
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(
      r.err.find("--target takes posix, dos, web, linux-x86-64, linux-arm64, linux-riscv64 or windows, not 'amiga'"),
      std::string::npos)
      << r.err;
  // The refusal must come before any output is created; the folder is new, so a file here could
  // only come from this call.
  EXPECT_FALSE(fs::exists(Path("GUIDE.COM")));
}

}  // namespace
