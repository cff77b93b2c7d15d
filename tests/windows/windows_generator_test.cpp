// tavrin and the Windows viewer: --target windows takes only a whole 64-bit Windows console
// program with its block in the data it loads, and refuses each damage of one with its
// reason; a made guide.exe is such a program and gives its document back to extract, in the
// block or, for a larger text, in the larger form after the image.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/case_name.h"
#include "tools/tavrin/viewer_program.h"

namespace {

using tavrin::ProgramKind;

// The build must define these three macros as string literals: the paths of the Windows viewer, of
// the tool that the tests run, and of this system's own viewer.
const std::string kWindowsViewer = TAVRIN_WINDOWS_VIEWER;
const std::string kTavrin = TAVRIN_PROGRAM;
const std::string kPosixViewer = TAVRIN_POSIX_VIEWER;

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The PE header's offset is stored little-endian at 0x3C; only its low two bytes are read, which
// holds while the header starts below 64 KB. Bytes 80 00 give 0x80.
size_t PeAt(const std::vector<uint8_t>& image) { return image[0x3C] | image[0x3D] << 8; }

// Stores the low byte first, as PE fields are: 0xAA64 goes in as 64, AA. Both bytes must already
// lie inside the image.
void Put16(std::vector<uint8_t>& image, size_t at, uint16_t value) {
  image[at] = value & 0xFF;
  image[at + 1] = value >> 8;
}

// A null damage leaves the image whole. Lambdas without captures fit the plain function pointer,
// and each row works on its own freshly read image.
struct PeCase {
  const char* name;
  void (*damage)(std::vector<uint8_t>& image);
  const char* why;  // the start of the reason; empty: taken
};

// Offsets count from the PE signature: its second letter at 1, the processor at 4, the section
// count at 6. The optional header starts at 24, after 4 signature bytes and a 20-byte file header,
// and its subsystem is 68 further on, where 2 means a window program. A count of 0xFFFF makes the
// section table, at 40 bytes an entry, about 2.6 MB long, past the file's end.
const PeCase kCases[] = {
    {"the viewer as built", nullptr, ""},
    {"no PE header", [](std::vector<uint8_t>& i) { i[PeAt(i) + 1] = 'X'; }, "this is no Windows program"},
    {"another processor", [](std::vector<uint8_t>& i) { Put16(i, PeAt(i) + 4, 0xAA64); },
     "this is a Windows program for another kind of processor"},
    {"a window program", [](std::vector<uint8_t>& i) { Put16(i, PeAt(i) + 24 + 68, 2); },
     "this is not a 64-bit Windows console program"},
    {"cut short", [](std::vector<uint8_t>& i) { i.resize(i.size() - 4096); }, "the file is cut short"},
    {"headers past the end", [](std::vector<uint8_t>& i) { Put16(i, PeAt(i) + 6, 0xFFFF); },
     "the file is cut short: its headers reach past its end"},
};

class WindowsViewerCheck : public ::testing::TestWithParam<PeCase> {};

TEST_P(WindowsViewerCheck, TakesWholeConsolePrograms) {
  const PeCase& c = GetParam();
  std::vector<uint8_t> image = ReadBytes(kWindowsViewer);
  // Stops here if the viewer could not be read, before a damage indexes into an empty image or
  // takes 4096 from its size.
  ASSERT_GT(image.size(), 4096u);
  if (c.damage) c.damage(image);
  std::string why;
  bool taken = tavrin::CheckViewerProgram(image, ProgramKind::WindowsExe, why);
  EXPECT_EQ(taken, std::string(c.why).empty()) << why;
  // A prefix test: rfind from 0 can only match at the start. An empty reason matches anything, so
  // the undamaged row rests on the check above.
  EXPECT_EQ(why.rfind(c.why, 0), 0u) << why;
}

INSTANTIATE_TEST_SUITE_P(Damages, WindowsViewerCheck, ::testing::ValuesIn(kCases), tabletest::RowName());

TEST(WindowsViewerCheck, EachKindNamesTheTargetItNeeds) {
  std::string why;
  EXPECT_FALSE(tavrin::CheckViewerProgram(ReadBytes(kWindowsViewer), ProgramKind::Elf, why));
  EXPECT_EQ(why, "this is a Windows program; make a Windows reader with --target windows");
  EXPECT_FALSE(tavrin::CheckViewerProgram(ReadBytes(kPosixViewer), ProgramKind::WindowsExe, why));
  EXPECT_EQ(why,
            "this is a program of this system, not a Windows program; --target windows takes the Windows "
            "viewer or a Windows reader");
}

// Runs a command; its standard output, and its exit code in `code`.
std::string RunCommand(const std::string& command, int& code) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buffer[4096];
  // Reads to the end of the output before pclose, so that a command with much to say is not cut
  // off.
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
  int status = pclose(p);
  // A command ended by a signal has no exit code and gives -1.
  code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

class MadeWindowsReader : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps simultaneous runs apart; tests in one process share the name, so SetUp
    // clears it first.
    dir_ = ::testing::TempDir() + "tavrin-windows-make-" + std::to_string(getpid());
    ASSERT_EQ(std::system(("rm -rf '" + dir_ + "' && mkdir -p '" + dir_ + "'").c_str()), 0);
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  // The temporary stream closes at the end of the statement, so the file is complete before a
  // command reads it.
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ + "/" + name) << text; }
  std::string dir_;
};

TEST_F(MadeWindowsReader, IsAConsoleProgramThatGivesItsDocumentBack) {
  // In the block, and a text beyond the block's limits in the larger form after the image.
  std::string small = "Hello from Windows.\n{b}Bold{/b} words.\n", large;
  // Comes to 127,893 bytes.
  for (int n = 1; n <= 3000; ++n) large += "Line " + std::to_string(n) + " of a text larger than the block.\n";
  for (const auto& [name, text] : {std::pair{"small", small}, std::pair{"large", large}}) {
    SCOPED_TRACE(name);
    Write(std::string(name) + ".txt", text);
    std::string doc = dir_ + "/" + name + ".txt", exe = dir_ + "/" + name + ".exe";
    int code = -1;
    RunCommand(kTavrin + " make --target windows '" + doc + "' -o '" + exe + "' 2>&1", code);
    ASSERT_EQ(code, 0);
    std::vector<uint8_t> image = ReadBytes(exe);
    std::string why;
    EXPECT_TRUE(tavrin::CheckViewerProgram(image, ProgramKind::WindowsExe, why)) << why;
    EXPECT_EQ(image.size() > ReadBytes(kWindowsViewer).size(), std::string(name) == "large")
        << "only the larger text rides after the image";
    // Standard error is not merged in here, since the output must equal the text byte for byte.
    EXPECT_EQ(RunCommand(kTavrin + " extract '" + exe + "'", code), text);
    EXPECT_EQ(code, 0);
  }
}

TEST_F(MadeWindowsReader, ViewerOfAnotherKindIsRefused) {
  Write("doc.txt", "Text\n");
  int code = -1;
  std::string out = RunCommand(kTavrin + " make --target windows --viewer '" + kPosixViewer + "' '" + dir_ +
                                   "/doc.txt' -o '" + dir_ + "/doc.exe' 2>&1",
                               code);
  EXPECT_NE(code, 0);
  EXPECT_NE(out.find("not a Windows program"), std::string::npos) << out;
  out = RunCommand(
      kTavrin + " make --viewer '" + kWindowsViewer + "' '" + dir_ + "/doc.txt' -o '" + dir_ + "/doc' 2>&1", code);
  EXPECT_NE(code, 0);
  EXPECT_NE(out.find("make a Windows reader with --target windows"), std::string::npos) << out;
  EXPECT_NE(access((dir_ + "/doc.exe").c_str(), F_OK), 0) << "nothing is written for a refused viewer";
}

}  // namespace
