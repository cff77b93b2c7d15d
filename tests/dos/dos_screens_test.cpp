// The DOS program in DOSBox against the emulated PC: the same document and keys must give
// the same screens, cell for cell, on each of the four machines; the adapter class, the
// blink switch, a refused colour parameter, Ctrl-Break and the shipped READER.COM.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "document/document_block.h"
#include "host/script/script_host.h"
#include "navigate/search_state.h"
#include "screen/adapter.h"
#include "tests/dos/dosbox_run.h"
#include "tests/e2e/harness/reader_copy.h"

namespace {

namespace fs = std::filesystem;
using script::Char;
using script::Extended;
using script::Key;

struct Machine {
  const char* name;  // DOSBox's machine
  pc::Adapter adapter;
  int kind;  // the adapter class that the program must find
};

constexpr Machine kMachines[] = {
    {"hercules", pc::Adapter::Mda, 1},
    {"cga", pc::Adapter::Cga, 2},
    {"ega", pc::Adapter::Ega, 3},
    {"vgaonly", pc::Adapter::Vga, 3},
};

void PrintTo(const Machine& machine, std::ostream* out) { *out << machine.name; }

constexpr uint8_t kAlt0 = 0x81, kAlt1 = 0x78;
const Key kBreak{0xFF, 0xFF};     // the test build's Ctrl-Break from the keyboard
const Key kDosBreak{0xFF, 0xFE};  // the test build's Ctrl-C seen by DOS (interrupt 23h)

// The printer status that DOSBox's BIOS reports: no printer, so not ready.
constexpr uint8_t kDosBoxPrinterStatus = 0x00;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<Key> Typed(const std::string& text) {
  std::vector<Key> keys;
  for (char c : text) keys.push_back(Char(static_cast<uint8_t>(c)));
  return keys;
}

std::vector<Key> Join(std::initializer_list<std::vector<Key>> parts) {
  std::vector<Key> keys;
  for (const auto& part : parts) keys.insert(keys.end(), part.begin(), part.end());
  return keys;
}

// Paging, a search with its highlight and Repeat, a menu pick and links, the help box, an
// export to a folder that does not exist, an export of the whole text, the same again with
// the style characters over the file that now exists, the printer that is not ready, Esc.
std::vector<Key> MainFlowKeys() {
  return Join({
      {Extended(keys::kPgDn), Extended(keys::kDown), Extended(keys::kUp), Extended(keys::kPgUp)},
      Typed("f"),
      Typed("needle"),
      {Char(keys::kEnter)},
      Typed("rr"),
      {Extended(keys::kHome)},
      Typed("2"),
      {Extended(kAlt1), Extended(kAlt0)},
      {Extended(keys::kF1), Char(' ')},
      Typed("pfwn"),
      Typed("NODIR/OUT"),
      {Char(keys::kEnter)},
      Typed("pfwn"),
      {Char(keys::kEnter)},
      Typed("pfwy"),
      {Char(keys::kEnter)},
      Typed("y"),
      Typed("ppw"),
      {Extended(keys::kEnd), Char(keys::kEsc)},
  });
}

// What the shipped reader is given: a search that fails (its message pauses for real), the
// help box, the screen-only export of the first page, then Esc.
std::vector<Key> FirstScreenExportKeys() {
  return Join({Typed("fzqzq"),
               {Char(keys::kEnter), Extended(keys::kF1), Char(' ')},
               Typed("pfsn"),
               {Char(keys::kEnter), Char(keys::kEsc)}});
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

dosbox::Screen Record(char kind) {
  const pc::Machine& m = pc::TheMachine();
  std::string cursor = {static_cast<char>(m.cursorColumn), static_cast<char>(m.cursorRow),
                        static_cast<char>(m.cursorBottom), static_cast<char>(m.cursorTop)};
  return {kind, std::string(reinterpret_cast<const char*>(m.page), pc::kPageBytes), cursor, m.blinkEnabled ? 1 : 0};
}

struct Emulated {
  std::vector<dosbox::Screen> screens;
  int exitCode = 0;
  int adapterKind = 0;
  std::string exported;  // OUTFILE, when the keys export
};

// The same program on the emulated PC, in a fresh working directory for its export.
Emulated RunEmulated(pc::Adapter adapter, const DocumentBlock& block, const std::string& parameters,
                     const std::vector<Key>& keys) {
  Emulated run;
  char pattern[] = "/tmp/tavrin-emulated-XXXXXX";
  fs::path folder = mkdtemp(pattern);
  fs::path previous = fs::current_path();
  fs::current_path(folder);
  script::Reset(adapter);
  gDocumentBlock = block;
  script::SetArguments(Words(parameters));
  script::SetPrinterStatus(kDosBoxPrinterStatus);
  script::QueueKeys(keys);
  script::SetOnKeyWait([&] { run.screens.push_back(Record('K')); });
  script::SetOnPause([&] { run.screens.push_back(Record('P')); });
  run.exitCode = script::RunProgram();
  run.screens.push_back(Record('X'));
  run.adapterKind = Screen.AdapterKind;
  run.exported = ReadFile(folder / "OUTFILE");
  fs::current_path(previous);
  fs::remove_all(folder);
  return run;
}

std::string RowText(const std::string& cells, int row) {
  std::string text;
  for (int col = 0; col < 80; ++col) {
    unsigned char c = static_cast<unsigned char>(cells[(row * 80 + col) * 2]);
    text += c >= 32 && c < 127 ? static_cast<char>(c) : '.';
  }
  return text;
}

std::string RowAttributes(const std::string& cells, int row) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (int col = 0; col < 80; ++col) {
    unsigned char a = static_cast<unsigned char>(cells[(row * 80 + col) * 2 + 1]);
    text += kHex[a >> 4];
    text += kHex[a & 15];
  }
  return text;
}

// The rows where two screens differ, as text and attributes, for a failure's message.
std::string Difference(const std::string& dos, const std::string& emulated) {
  std::string text;
  for (int row = 0; row < 25; ++row) {
    if (dos.compare(row * 160, 160, emulated, row * 160, 160) == 0) continue;
    text += "row " + std::to_string(row + 1) + "\n  DOSBox:   " + RowText(dos, row) + "\n            " +
            RowAttributes(dos, row) + "\n  emulated: " + RowText(emulated, row) + "\n            " +
            RowAttributes(emulated, row) + "\n";
  }
  return text;
}

// Column and row (1-based), then the start and end lines of the shape when asked.
std::string CursorText(const std::string& cursor, bool shape) {
  auto at = [&](int i) { return std::to_string(static_cast<uint8_t>(cursor[i])); };
  std::string text = "column " + std::to_string(static_cast<uint8_t>(cursor[0]) + 1) + ", row " +
                     std::to_string(static_cast<uint8_t>(cursor[1]) + 1);
  return shape ? text + ", lines " + at(3) + " to " + at(2) : text;
}

// `shape`: compare the cursor's shape too, not only its place.
void ExpectSameScreens(const std::vector<dosbox::Screen>& dos, const std::vector<dosbox::Screen>& emulated,
                       bool shape = true) {
  ASSERT_EQ(dos.size(), emulated.size()) << "screens recorded";
  for (size_t i = 0; i < dos.size(); ++i) {
    ASSERT_EQ(dos[i].kind, emulated[i].kind) << "screen " << i;
    ASSERT_TRUE(dos[i].cells == emulated[i].cells) << "screen " << i << " (" << dos[i].kind << ") differs:\n"
                                                   << Difference(dos[i].cells, emulated[i].cells);
    ASSERT_EQ(CursorText(dos[i].cursor, shape), CursorText(emulated[i].cursor, shape)) << "the cursor at screen " << i;
  }
}

DocumentBlock BlockOf(const std::string& program) {
  DocumentBlock block{};
  std::string error;
  EXPECT_TRUE(e2e::ReadBlock(program, block, error)) << error;
  return block;
}

class DosMachine : public testing::TestWithParam<Machine> {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dosbox::DosBoxPath().empty()) << "DOSBox is not installed (scripts/ensure-deps installs it)";
  }
  void TearDown() override {
    if (!folder_.empty() && !std::getenv("TAVRIN_KEEP_DOSBOX")) fs::remove_all(folder_);
  }

  dosbox::Run RunInDosBox(const std::string& program, const std::string& parameters, const std::vector<Key>& keys,
                          const std::string& typist = "") {
    dosbox::Run run = dosbox::RunProgram(GetParam().name, program, parameters, keys, typist);
    folder_ = run.folder;
    EXPECT_TRUE(run.ran) << "DOSBox did not end by itself in time:\n" << run.log;
    return run;
  }

  std::string folder_;
};

TEST_P(DosMachine, MainFlowsGiveTheEmulatedPcsScreens) {
  const Machine& machine = GetParam();
  dosbox::Run dos = RunInDosBox(TAVRIN_DOS_GUIDE, "10", MainFlowKeys());
  ASSERT_TRUE(dos.hasResult) << dos.log;
  Emulated emulated = RunEmulated(machine.adapter, BlockOf(TAVRIN_DOS_GUIDE), "10", MainFlowKeys());

  ExpectSameScreens(dos.screens, emulated.screens);
  EXPECT_EQ(dos.result.exitCode, 0);
  EXPECT_EQ(emulated.exitCode, 0);
  EXPECT_EQ(dos.errorLevel, 0);
  EXPECT_EQ(dos.result.adapterKind, machine.kind);
  EXPECT_EQ(emulated.adapterKind, machine.kind);
  EXPECT_EQ(dos.result.screenSegment, machine.kind == 1 ? 0xB000 : 0xB800);
  EXPECT_EQ(dos.result.retraceWait, machine.kind == 2);
  // The blink switch: off at start and on at the end through the mode control port on the
  // colour adapter without EGA or VGA; the port is not touched on the others.
  std::vector<uint8_t> expectedWrites;
  if (machine.kind == 2) expectedWrites = {0x09, 0x29};
  EXPECT_EQ(dos.result.modeControlWrites, expectedWrites);
  // On the VGA the BIOS's switch shows in the attribute controller, which a VGA (unlike an
  // EGA) lets the program read back: off while the document shows, on again at the end.
  if (machine.adapter == pc::Adapter::Vga) {
    ASSERT_EQ(dos.screens.size(), emulated.screens.size());
    for (size_t i = 0; i < dos.screens.size(); ++i) EXPECT_EQ(dos.screens[i].blink, emulated.screens[i].blink) << i;
    EXPECT_EQ(dos.screens.front().blink, 0);
    EXPECT_EQ(dos.screens.back().blink, 1);
  }

  std::string exported = ReadFile(fs::path(dos.folder) / "OUTFILE");
  EXPECT_FALSE(exported.empty());
  EXPECT_TRUE(exported == emulated.exported) << "the export differs from the emulated PC's";
  // The shipped program keeps 4 KiB of stack above its data (host/dos/com.ld).
  EXPECT_LT(dos.result.stackUsed, 4096);
  RecordProperty("stack_bytes", dos.result.stackUsed);
}

TEST_P(DosMachine, RefusedColourParameterShowsItsTextAndEndsWithItsCode) {
  dosbox::Run dos = RunInDosBox(TAVRIN_DOS_GUIDE, "19", {});
  ASSERT_TRUE(dos.hasResult) << dos.log;
  Emulated emulated = RunEmulated(GetParam().adapter, BlockOf(TAVRIN_DOS_GUIDE), "19", {});
  // The refusal comes before the program sets a cursor shape of its own, so the shape is the
  // mode set's. DOSBox's hercules BIOS gives mode 3 the colour cursor, lines 6 to 7; a
  // monochrome adapter's BIOS keeps mode 7 and its cursor, lines 11 to 12, which is the
  // shape that the emulated PC gives.
  ExpectSameScreens(dos.screens, emulated.screens, GetParam().adapter != pc::Adapter::Mda);
  EXPECT_EQ(dos.result.exitCode, 2);
  EXPECT_EQ(emulated.exitCode, 2);
  EXPECT_EQ(dos.errorLevel, 2);
  ASSERT_FALSE(dos.screens.empty());
  EXPECT_NE(dos.screens.back().cells.find("V\x07"
                                          "a\x07"
                                          "l\x07"
                                          "i\x07"
                                          "d\x07"),
            std::string::npos);
}

// A README in Markdown as a DOS reader: its menu, a digit pick to the section with the table,
// Alt-3 and Alt-0, a search, cell for cell as on the emulated PC.
TEST_P(DosMachine, AMarkdownReadmeGivesTheEmulatedPcsScreens) {
  constexpr uint8_t kAlt3 = kAlt1 + 2;
  const std::vector<Key> keys =
      Join({Typed("2"), {Extended(kAlt3), Extended(kAlt0)}, Typed("fcounted"), {Char(keys::kEnter), Char(keys::kEsc)}});
  dosbox::Run dos = RunInDosBox(TAVRIN_DOS_MARKDOWN_GUIDE, "", keys);
  ASSERT_TRUE(dos.hasResult) << dos.log;
  Emulated emulated = RunEmulated(GetParam().adapter, BlockOf(TAVRIN_DOS_MARKDOWN_GUIDE), "", keys);
  ExpectSameScreens(dos.screens, emulated.screens);
  EXPECT_EQ(dos.result.exitCode, 0);
  ASSERT_GT(dos.screens.size(), 2u);
  EXPECT_EQ(RowText(dos.screens[0].cells, 3).substr(0, 12), "  1 Install ");
  EXPECT_EQ(RowText(dos.screens[1].cells, 1).substr(0, 6), "Usage ");
  std::string characters;
  for (size_t i = 0; i < dos.screens[1].cells.size(); i += 2) characters += dos.screens[1].cells[i];
  EXPECT_NE(characters.find("\xDA\xC4\xC4\xC4\xC4\xC4\xC2"), std::string::npos)
      << "the table's corner, rule and junction in code page 437";
}

// Ctrl-Break: "^C" at the cursor, the screen left as it is, exit code 255 as on POSIX.
TEST_P(DosMachine, CtrlBreakEndsAtOnceWithCode255) {
  dosbox::Run dos = RunInDosBox(TAVRIN_DOS_GUIDE, "", {Extended(keys::kPgDn), kBreak});
  ASSERT_TRUE(dos.hasResult) << dos.log;
  EXPECT_EQ(dos.result.exitCode, 255);
  EXPECT_EQ(dos.errorLevel, 255);
  ASSERT_EQ(dos.screens.size(), 3u);  // the first page, the second, the exit
  const std::string& last = dos.screens.back().cells;
  std::string text;
  for (size_t i = 0; i < last.size(); i += 2) text += last[i];
  EXPECT_NE(text.find("^C"), std::string::npos);
  EXPECT_NE(text.find("Line 45 of the guide"), std::string::npos) << "the page stays on the screen";
  // As the console writes them: "^" on the blank after the position, where the cursor was,
  // then "C" and the line end, each wrap a scroll of the whole screen; in the colour the page
  // ended with, which its last blank shows.
  const dosbox::Screen& page = dos.screens[1];
  ASSERT_EQ(page.cursor.substr(0, 2), std::string("\x4f\x18", 2)) << "column 80 of row 25";
  const char attribute = page.cells[24 * 160 - 1];
  std::string expected = page.cells.substr(2 * 160);
  expected[22 * 160 + 158] = '^';
  expected[22 * 160 + 159] = attribute;
  for (int cell = 0; cell < 2 * 80; ++cell) expected += std::string{cell == 0 ? 'C' : ' ', attribute};
  EXPECT_TRUE(last == expected);
  EXPECT_EQ(dos.screens.back().cursor.substr(0, 2), std::string("\x00\x18", 2)) << "column 1 of row 25";
  // No shut-down: the blink switch stays as start-up left it.
  std::vector<uint8_t> expectedWrites;
  if (GetParam().kind == 2) expectedWrites = {0x09};
  EXPECT_EQ(dos.result.modeControlWrites, expectedWrites);
}

// DOS's own Ctrl-C check has written "^C" and a line end before it calls interrupt 23h:
// the program ends the same way, with nothing more on the screen.
TEST(DosBreak, CtrlCThroughDosEndsWithCode255AndLeavesTheScreen) {
  ASSERT_FALSE(dosbox::DosBoxPath().empty()) << "DOSBox is not installed (scripts/ensure-deps installs it)";
  dosbox::Run dos = dosbox::RunProgram("vgaonly", TAVRIN_DOS_GUIDE, "", {Extended(keys::kPgDn), kDosBreak});
  fs::remove_all(dos.folder);
  ASSERT_TRUE(dos.hasResult) << dos.log;
  EXPECT_EQ(dos.result.exitCode, 255);
  EXPECT_EQ(dos.errorLevel, 255);
  ASSERT_EQ(dos.screens.size(), 3u);  // the first page, the second, the exit
  EXPECT_TRUE(dos.screens[2].cells == dos.screens[1].cells);
}

// The shipped READER.COM, not the test build: keys typed by TYPIST.COM lead it through a
// message, the help box and the export of the lines of its first screen, then Esc leaves
// with exit code 0.
TEST_P(DosMachine, ShippedReaderShowsItsFirstScreenAndLeavesOnEsc) {
  dosbox::Run dos = RunInDosBox(TAVRIN_DOS_READER, "", FirstScreenExportKeys(), TAVRIN_DOS_TYPIST);
  EXPECT_EQ(dos.errorLevel, 0) << dos.log;
  Emulated emulated = RunEmulated(GetParam().adapter, BlockOf(TAVRIN_DOS_READER), "", FirstScreenExportKeys());
  EXPECT_EQ(emulated.exitCode, 0);
  std::string exported = ReadFile(fs::path(dos.folder) / "OUTFILE");
  EXPECT_FALSE(exported.empty());
  EXPECT_TRUE(exported == emulated.exported) << "DOSBox:\n" << exported << "\nemulated:\n" << emulated.exported;
}

// The parameters as DOS hands them over, in the command tail of the PSP: the first page in
// the scheme chosen, or the refusal, as on the emulated PC with the same words.
struct TailCase {
  const char* name;
  const char* parameters;
  int exitCode;  // -1: the first page waits for a key
};

constexpr TailCase kTailCases[] = {
    {"Hexadecimal", "$A", -1},  {"LeadingBlanks", "    3", -1}, {"TwoWordsIgnored", "7 99", -1},
    {"NotANumber", "seven", 2}, {"Negative", "-1", 2},          {"NumberThenText", "1x", 2},
};

void PrintTo(const TailCase& c, std::ostream* out) { *out << c.name; }

class DosCommandTail : public testing::TestWithParam<TailCase> {};

TEST_P(DosCommandTail, GivesTheParametersOfTheEmulatedPc) {
  ASSERT_FALSE(dosbox::DosBoxPath().empty()) << "DOSBox is not installed (scripts/ensure-deps installs it)";
  const TailCase& c = GetParam();
  dosbox::Run dos = dosbox::RunProgram("vgaonly", TAVRIN_DOS_GUIDE, c.parameters, {});
  ASSERT_TRUE(dos.hasResult) << dos.log;
  Emulated emulated = RunEmulated(pc::Adapter::Vga, BlockOf(TAVRIN_DOS_GUIDE), c.parameters, {});
  fs::remove_all(dos.folder);
  ExpectSameScreens(dos.screens, emulated.screens);
  EXPECT_EQ(dos.result.exitCode, c.exitCode);
  EXPECT_EQ(emulated.exitCode, c.exitCode);
}

INSTANTIATE_TEST_SUITE_P(Parameters, DosCommandTail, testing::ValuesIn(kTailCases),
                         [](const testing::TestParamInfo<TailCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Machines, DosMachine, testing::ValuesIn(kMachines),
                         [](const testing::TestParamInfo<Machine>& info) { return std::string(info.param.name); });

}  // namespace
