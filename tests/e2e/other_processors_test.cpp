// Readers for Linux on other processors, made by this machine's tavrin and run under qemu's
// user-mode emulation on a terminal emulator: one table of steps (paging, a search, a link,
// the help box, an export) is played on this machine's reader and on each emulated one, which
// must show the same screens, cell for cell with their colours, write the same export byte for
// byte and end with the same exit codes. The document is a larger text, kept after the
// program, so that each reader also finds its own file.
#ifdef TAVRIN_E2E_CROSS_VIEWERS
#include <elf.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <map>

#include "tests/e2e/reader_fixture.h"
#include "tests/support/scratch_directory.h"

namespace e2e {
namespace {

struct Processor {
  const char* name;
  const char* target;  // tavrin's --target
  const char* qemu;    // the emulator that runs its programs here
  uint16_t machine;    // as the reader's ELF header must name it
};

const Processor kProcessors[] = {
    {"Arm64", "linux-arm64", "/usr/bin/qemu-aarch64-static", EM_AARCH64},
    {"Riscv64", "linux-riscv64", "/usr/bin/qemu-riscv64-static", EM_RISCV},
};

// What the user does, and after each step the screen that both readers must show.
struct Step {
  const char* name;
  std::string keys;
};

const std::string kAltTwo =
    "\x1b"
    "2";

const Step kSteps[] = {
    {"FirstPage", ""},         {"PageDown", keys::kPgDn}, {"PageDownAgain", keys::kPgDn}, {"LineUp", keys::kUp},
    {"End", keys::kEnd},       {"Search", "fneedle\r"},   {"RepeatSearch", "r"},          {"Home", keys::kHome},
    {"MenuLink", "1"},         {"AltLink", kAltTwo},      {"HelpBox", keys::kF1},         {"HelpClosed", " "},
    {"PrintQuestion", "p"},    {"ToFile", "f"},           {"WholeDocument", "w"},         {"WithStyles", "y"},
    {"Export", "guide.out\r"},
};

// A menu of two entries, style runs, a tab, and filler past the block's 20,000 characters.
std::string GuideText() {
  std::string text =
      "{b}Guide{/b} for the processors\n"
      "1{@first} First part\n"
      "2{@second} Second part\n";
  for (int n = 4; n <= 420; ++n) {
    if (n == 150) text += "{#first}{u}First{/u} part starts here\n";
    if (n == 300) text += "{#second}Second part,\twith a {i}needle{/i}\n";
    if (n == 360) text += "And one more needle down here\n";
    text += "Filler line " + std::to_string(n) + " of the guide, long enough to be a line of text\n";
  }
  return text;
}

// One play of a reader through the steps: the screen after each (rows and cells), the export,
// the exit code.
struct Played {
  std::vector<std::string> screens;
  std::vector<std::vector<ScreenCell>> cells;
  std::string exported;
  int exitCode = -1;
};

std::vector<ScreenCell> Cells(const PtyTerminal& t) {
  std::vector<ScreenCell> cells;
  for (int r = 1; r <= t.Rows(); ++r)
    for (int c = 1; c <= t.Columns(); ++c) cells.push_back(t.CellAt(r, c));
  return cells;
}

bool SameCell(const ScreenCell& a, const ScreenCell& b) {
  return a.text == b.text && a.fg == b.fg && a.bg == b.bg && a.bold == b.bold && a.underline == b.underline &&
         a.blink == b.blink && a.reverse == b.reverse;
}

class OtherProcessorTest : public ::testing::TestWithParam<Processor> {
 protected:
  static void SetUpTestSuite() {
    dir_ = new scratch::ScratchDirectory(scratch::ScratchDirectory::Entry::StayOutside);
    dir_->Write("guide.txt", GuideText());
    for (const char* target : {"posix", "linux-arm64", "linux-riscv64"}) {
      // Each in a folder of its own under the same name, which the reader's messages show.
      std::string make = "mkdir " + dir_->path() + "/" + target + " && " + TAVRIN_E2E_GENERATOR + " make --target " +
                         target + " " + dir_->path() + "/guide.txt -o " + dir_->path() + "/" + target + "/guide" +
                         " --title 'Guide for the processors' --allow file --colors 4F,1E,1D --margin 2";
      makeCodes_[target] = std::system(make.c_str());
    }
  }
  static void TearDownTestSuite() {
    delete native_;
    delete dir_;
  }

  // The reader through the steps, under `qemu` unless empty. With `expected`, each step waits
  // until the screen reads as the expected run's did; without, until the reader is quiet.
  static Played Play(const std::string& reader, const std::string& qemu, const Played* expected) {
    Played run;
    std::string work = dir_->path() + "/run-" + (qemu.empty() ? "native" : qemu.substr(qemu.rfind('/') + 1));
    if (std::system(("rm -rf " + work + " && mkdir " + work).c_str()) != 0) return run;
    Spawn s = SpawnOf(qemu.empty() ? reader : qemu);
    if (!qemu.empty()) s.args = {reader};
    s.workingDirectory = work;
    PtyTerminal t(s);
    for (size_t i = 0; i < std::size(kSteps); ++i) {
      t.Send(kSteps[i].keys);
      if (expected && i < expected->screens.size())
        t.WaitUntil([&] { return t.ScreenText() == expected->screens[i]; }, 30000, 300);
      else if (i == 0)
        t.WaitForText("Guide for the processors", 30000), t.Settle(300);
      else
        t.Settle(300, 10000);
      run.screens.push_back(t.ScreenText());
      run.cells.push_back(Cells(t));
    }
    t.Send(keys::kEsc);
    run.exitCode = t.WaitExit(30000);
    run.exported = ReadText(work + "/guide.out");
    return run;
  }

  // The reader's exit code and its standard output when that is no terminal: the document as
  // plain text.
  static int PlainRun(const std::string& command, const std::string& env, std::string& output) {
    std::string out = dir_->path() + "/plain.out";
    int status = std::system(("env -i PATH=/usr/bin:/bin " + env + " " + command + " >" + out + " 2>&1").c_str());
    output = ReadText(out);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // This machine's reader through the steps, played once.
  static const Played& Native() {
    if (!native_) native_ = new Played(Play(dir_->path() + "/posix/guide", "", nullptr));
    return *native_;
  }

  std::string Reader() const { return dir_->path() + "/" + GetParam().target + "/guide"; }

  static scratch::ScratchDirectory* dir_;
  static std::map<std::string, int> makeCodes_;
  static Played* native_;
};

scratch::ScratchDirectory* OtherProcessorTest::dir_ = nullptr;
std::map<std::string, int> OtherProcessorTest::makeCodes_;
Played* OtherProcessorTest::native_ = nullptr;

TEST_P(OtherProcessorTest, IsAStaticProgramForItsProcessor) {
  ASSERT_EQ(makeCodes_[GetParam().target], 0);
  std::string file = ReadText(Reader());
  ASSERT_GT(file.size(), sizeof(Elf64_Ehdr));
  Elf64_Ehdr h;
  std::memcpy(&h, file.data(), sizeof h);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(h.e_ident), 4),
            "\x7f"
            "ELF");
  EXPECT_EQ(h.e_ident[EI_CLASS], ELFCLASS64);
  EXPECT_EQ(h.e_ident[EI_DATA], ELFDATA2LSB);
  EXPECT_EQ(h.e_machine, GetParam().machine);
  EXPECT_EQ(h.e_type, ET_EXEC) << "a static program, not a position-independent one that needs a loader";
  Elf64_Phdr p;
  for (int i = 0; i < h.e_phnum; ++i) {
    std::memcpy(&p, file.data() + h.e_phoff + i * sizeof p, sizeof p);
    EXPECT_NE(p.p_type, PT_INTERP) << "a static program names no dynamic loader";
  }
}

TEST_P(OtherProcessorTest, ShowsTheScreensOfThisMachinesReaderStepByStep) {
  ASSERT_EQ(makeCodes_[GetParam().target], 0);
  const Played* native = &Native();
  ASSERT_EQ(native->screens.size(), std::size(kSteps));
  ASSERT_NE(native->screens[0].find("Guide for the processors"), std::string::npos) << native->screens[0];
  Played emulated = Play(Reader(), GetParam().qemu, native);
  ASSERT_EQ(emulated.screens.size(), std::size(kSteps));
  for (size_t i = 0; i < std::size(kSteps); ++i) {
    SCOPED_TRACE(kSteps[i].name);
    // Each step changes the screen, so that a step that did nothing is not taken for its screen.
    if (i > 0 && i + 1 < std::size(kSteps)) {
      EXPECT_NE(native->screens[i], native->screens[i - 1]) << "the step shows nothing new";
    }
    ASSERT_TRUE(SameScreen(native->screens[i], emulated.screens[i]));
    for (size_t c = 0; c < native->cells[i].size(); ++c)
      ASSERT_TRUE(SameCell(native->cells[i][c], emulated.cells[i][c]))
          << "row " << c / 80 + 1 << " column " << c % 80 + 1 << ": " << Describe(emulated.cells[i][c]) << ", expected "
          << Describe(native->cells[i][c]);
  }
  // The whole document, with its style characters, its tab expanded.
  EXPECT_NE(native->exported.find("with a \x10needle\x11\r\n"), std::string::npos) << "the export holds the styles";
  EXPECT_NE(native->exported.find("Filler line 420 of the guide"), std::string::npos) << "the export is whole";
  EXPECT_EQ(emulated.exported, native->exported) << "the export, byte for byte";
  EXPECT_EQ(native->exitCode, 0);
  EXPECT_EQ(emulated.exitCode, native->exitCode);
}

TEST_P(OtherProcessorTest, ExitCodesAndPlainOutputAreThoseOfThisMachinesReader) {
  ASSERT_EQ(makeCodes_[GetParam().target], 0);
  struct Case {
    const char* name;
    std::string env;
    int code;
  };
  const Case cases[] = {
      {"PlainTextWithoutATerminal", "TERM=xterm-256color", 0},
      {"RefusedAdapter", "TERM=xterm-256color TAVRIN_ADAPTER=hercules", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string nativeOut, emulatedOut;
    EXPECT_EQ(PlainRun(dir_->path() + "/posix/guide", c.env, nativeOut), c.code) << nativeOut;
    EXPECT_EQ(PlainRun(std::string(GetParam().qemu) + " " + Reader(), c.env, emulatedOut), c.code) << emulatedOut;
    EXPECT_EQ(emulatedOut, nativeOut);
  }
}

TEST_P(OtherProcessorTest, ExtractGivesTheTextBack) {
  ASSERT_EQ(makeCodes_[GetParam().target], 0);
  std::string native, emulated;
  ASSERT_EQ(PlainRun(std::string(TAVRIN_E2E_GENERATOR) + " extract " + dir_->path() + "/posix/guide", "", native), 0);
  ASSERT_EQ(PlainRun(std::string(TAVRIN_E2E_GENERATOR) + " extract " + Reader(), "", emulated), 0);
  EXPECT_NE(emulated.find("2{@301} Second part\n"), std::string::npos) << emulated.substr(0, 200);
  // the author's tab as the blanks to its stop, column 16
  EXPECT_NE(emulated.find("\nSecond part,    with a {i}needle{/i}\n"), std::string::npos);
  EXPECT_EQ(emulated.size(), native.size());
  EXPECT_TRUE(emulated == native) << "the text differs from that of this machine's reader";
}

// --target and --viewer together: a viewer named for posix may be of any processor of the
// targets, and is said to be when it is not this machine's; a linux- target takes only its own.
TEST(TargetViewerTest, AViewerOfAnyProcessorIsTakenAndNamedAndATargetTakesOnlyItsOwn) {
  scratch::ScratchDirectory dir(scratch::ScratchDirectory::Entry::StayOutside);
  dir.Write("doc.txt", "A line\n");
  std::string tavrin = TAVRIN_E2E_GENERATOR;
  std::string viewers = tavrin.substr(0, tavrin.rfind('/')) + "/lib/tavrin/";
  struct Case {
    const char* name;
    std::string args;
    int code;
    const char* said;  // on standard error; "" for nothing
  };
  const Case cases[] = {
      {"ArmViewerForPosix", "--viewer " + viewers + "viewer-linux-arm64", 0,
       "is a viewer for ARM64 (aarch64): " /* then the output */},
      {"RiscvViewerForItsTarget", "--target linux-riscv64 --viewer " + viewers + "viewer-linux-riscv64", 0, ""},
      {"ArmViewerForRiscv", "--target linux-riscv64 --viewer " + viewers + "viewer-linux-arm64", 1,
       "viewer-linux-arm64: this is a viewer for linux-arm64, not for linux-riscv64"},
      {"ThisMachinesViewerForArm", "--target linux-arm64 --viewer " + std::string(TAVRIN_E2E_MANUAL_READER), 1,
       "this is a viewer for linux-x86-64, not for linux-arm64"},
      {"ThisMachinesTargetByName", "--target linux-x86-64", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out = dir.path() + "/" + c.name, err = dir.path() + "/err";
    int status =
        std::system((tavrin + " make " + c.args + " " + dir.path() + "/doc.txt -o " + out + " 2>" + err).c_str());
    std::string said = ReadText(err);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.code) << said;
    if (*c.said)
      EXPECT_NE(said.find(c.said), std::string::npos) << said;
    else
      EXPECT_EQ(said, "");
    EXPECT_EQ(access(out.c_str(), F_OK) == 0, c.code == 0) << "written only when made";
  }
}

INSTANTIATE_TEST_SUITE_P(Table, OtherProcessorTest, ::testing::ValuesIn(kProcessors),
                         [](const ::testing::TestParamInfo<Processor>& info) { return info.param.name; });

}  // namespace
}  // namespace e2e
#endif
