/*
 * Builds small viewer images in memory, turns notation into block text within the test process,
 * and runs the tavrin program as a child of the shell. Both images have the same layout: filler up
 * to a fixed offset, the linked document block, more filler, with headers or operands patched in
 * last because they depend on the final size. For runs of the program, SetUp writes such an image
 * to a fresh directory and Tavrin() collects the output in a second one. The directories are
 * recorded in one static object, which deletes them when the process ends.
 */
#include "tests/generator/generator_fixture.h"

#include <elf.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <type_traits>

#include "document/document_block.h"

namespace genfix {
namespace {

// Must leave room for what is written over the start of the image: the ELF headers or the 25 bytes
// of DOS start-up code.
constexpr size_t kCodeBefore = 4096 + 7;  // an odd place, as in a real file
constexpr size_t kCodeAfter = 3000;

// The ELF header and program header types of this machine's class.
using ElfHeader = std::conditional_t<sizeof(void*) == 8, Elf64_Ehdr, Elf32_Ehdr>;
using ElfSegment = std::conditional_t<sizeof(void*) == 8, Elf64_Phdr, Elf32_Phdr>;

// An ELF program header for this machine, as the test program's own file gives it, and one
// loaded segment over the whole file.
void PutElfHeaders(std::vector<uint8_t>& image) {
  ElfHeader self{};
  std::string own = ReadFile("/proc/self/exe");
  // Copying the identity and machine fields from the running test lets the image match whatever
  // machine the tests are built for. The size is capped, so a short read leaves zeros.
  std::memcpy(&self, own.data(), std::min(own.size(), sizeof self));
  ElfHeader h{};
  std::memcpy(h.e_ident, self.e_ident, EI_NIDENT);
  h.e_type = ET_EXEC;
  h.e_machine = self.e_machine;
  h.e_version = EV_CURRENT;
  // The segment maps file offset 0 to 0x400000, so the entry is at offset 0x1000, or 4096, just
  // before the block at 4103.
  h.e_entry = 0x401000;
  h.e_phoff = sizeof h;
  h.e_ehsize = sizeof h;
  h.e_phentsize = sizeof(ElfSegment);
  h.e_phnum = 1;
  ElfSegment load{};
  load.p_type = PT_LOAD;
  load.p_flags = PF_R | PF_W | PF_X;
  load.p_vaddr = load.p_paddr = 0x400000;
  // Takes the size as it is now, so the image must be complete before this call.
  load.p_filesz = load.p_memsz = image.size();
  load.p_align = 0x1000;
  // Written over the filler, not inserted, so the block keeps its offset.
  std::memcpy(image.data(), &h, sizeof h);
  std::memcpy(image.data() + sizeof h, &load, sizeof load);
}

}  // namespace

std::vector<uint8_t> FakeViewer() {
  std::vector<uint8_t> image;
  for (size_t i = 0; i < kCodeBefore; ++i) image.push_back(static_cast<uint8_t>(i * 7 + 1));
  const uint8_t* block = reinterpret_cast<const uint8_t*>(&gDocumentBlock);
  image.insert(image.end(), block, block + sizeof(DocumentBlock));
  for (size_t i = 0; i < kCodeAfter; ++i) image.push_back(static_cast<uint8_t>(i * 13 + 2));
  PutElfHeaders(image);
  return image;
}

std::vector<uint8_t> FakeDosViewer() {
  // cld; mov ax,[2]; mov bx,cs; sub ax,bx; cmp ax,1000h; jb +18h; mov esp,0FFF0h; mov di,..; mov cx,..
  const uint8_t start[] = {0xFC, 0xA1, 0x02, 0x00, 0x8C, 0xCB, 0x29, 0xD8, 0x3D, 0x00, 0x10, 0x72, 0x18,
                           0x66, 0xBC, 0xF0, 0xFF, 0x00, 0x00, 0xBF, 0x00, 0x00, 0xB9, 0x00, 0x00};
  std::vector<uint8_t> image(start, start + sizeof start);
  while (image.size() < kCodeBefore) image.push_back(static_cast<uint8_t>(image.size() * 7 + 1));
  const uint8_t* block = reinterpret_cast<const uint8_t*>(&gDocumentBlock);
  image.insert(image.end(), block, block + sizeof(DocumentBlock));
  for (size_t i = 0; i < kCodeAfter; ++i) image.push_back(static_cast<uint8_t>(i * 13 + 2));
  // The file is loaded at 100h, and its end is rounded up to a multiple of 16: an end at 1234h
  // puts the data at 1240h.
  SetDosData(image, (0x100 + image.size() + 15) / 16 * 16, 0x200);
  return image;
}

void SetDosData(std::vector<uint8_t>& image, size_t start, size_t size) {
  size_t end = start + size;
  // The operands of mov di and mov cx, low byte first; the second takes the end of the data, not
  // its size. A start of 6A10h with size 200h gives 10 6A and 10 6C. Bits above 16 are dropped,
  // and the image must have at least 25 bytes.
  image[20] = static_cast<uint8_t>(start), image[21] = static_cast<uint8_t>(start >> 8);
  image[23] = static_cast<uint8_t>(end), image[24] = static_cast<uint8_t>(end >> 8);
}

size_t FakeViewerBlockStart() { return kCodeBefore; }

std::string Messages(const tavrin::Diagnostics& diagnostics) {
  std::string out;
  for (const tavrin::Diagnostic& d : diagnostics.List()) {
    std::string line = tavrin::FormatDiagnostic("", d);
    // With an empty file name a message starts with ": " if it has no position, else with ":3:7:
    // "; the cut removes two characters or one.
    out += line.substr(line.rfind(": ", 0) == 0 ? 2 : 1) + "\n";
  }
  return out;
}

Made MakeFrom(const std::string& source, const tavrin::BlockOptions& options, tavrin::Encoding encoding) {
  tavrin::Diagnostics diagnostics;
  tavrin::MadeText made = tavrin::MakeText(source, encoding, options, diagnostics);
  // Notes and warnings that are not errors fill the messages but leave refused false.
  return {made.text, made.usage, Messages(diagnostics), diagnostics.HasErrors()};
}

Made MakeWith(const std::string& source, const tavrin::TextOptions& text, const tavrin::BlockOptions& options) {
  tavrin::Diagnostics diagnostics;
  tavrin::MadeText made = tavrin::MakeText(source, tavrin::Encoding::Utf8, options, diagnostics, text);
  return {made.text, made.usage, Messages(diagnostics), diagnostics.HasErrors()};
}

std::string BodyOf(const Made& made) {
  std::string text(made.text.begin(), made.text.end());
  size_t cr = text.find('\r');
  // A refused text has no \r and gives "", the same as an empty body; look at refused to tell them
  // apart.
  return cr == std::string::npos ? "" : text.substr(cr + 1);
}

// Removes the directories of TempDirectory when the tests end.
struct TempDirectories {
  std::vector<std::string> paths;
  ~TempDirectories() {
    for (const std::string& p : paths) std::filesystem::remove_all(p);
  }
};

std::string TempDirectory() {
  static TempDirectories made;
  char pattern[] = "/tmp/tavrin-test-XXXXXX";
  const char* dir = mkdtemp(pattern);
  // The shared /tmp is returned without being recorded, so the clean-up at the end does not delete
  // it.
  if (!dir) return "/tmp";
  made.paths.push_back(dir);
  return dir;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  // A file that cannot be opened gives "", the same as an empty one.
  return out.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  // Replaces earlier contents; the stream closes on return, so a program started next sees all the
  // bytes.
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

void TavrinRunTest::SetUp() {
  dir_ = TempDirectory();
  // Kept apart from dir_, so that the captures do not appear when a test lists its directory.
  captures_ = TempDirectory();
  std::vector<uint8_t> viewer = FakeViewer();
  WriteFile(Path("viewer"), std::string(viewer.begin(), viewer.end()));
}

Result TavrinRunTest::Tavrin(const std::string& args, const std::string& out, const std::string& env) const {
  // When `out` is given, this run does not write the capture file, and Result::out holds what an
  // earlier run left there, or nothing.
  std::string outFile = captures_ + "/out", err = captures_ + "/err";
  std::string command =
      env + " " + std::string(TAVRIN_PROGRAM) + " " + args + " 2>" + err + " " + (out.empty() ? ">" + outFile : out);
  int status = std::system(command.c_str());
  // This is the shell's status: the last command's in a pipe, and 128 plus the signal's number
  // when the shell reports a program ended by a signal.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(outFile), ReadFile(err)};
}

}  // namespace genfix
