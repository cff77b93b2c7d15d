// The checks of a viewer file's program around its block. An ELF is read through its own
// headers, with every offset checked against the file's size before it is used; a .COM has
// no headers, so the DOS viewer's start-up code (host/dos/start.cpp) stands for them: it
// starts the file, and its operands say where the program's zeroed data begins and ends. A
// Windows program is read through its PE headers, each offset checked before it is used.
#include "tools/tavrin/viewer_program.h"

#include <elf.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "tools/tavrin/reader_image.h"
#include "tools/tavrin/targets.h"
#include "tools/tavrin/text_codes.h"
#include "tools/tavrin/web_page.h"

namespace tavrin {
namespace {

constexpr unsigned char kClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
constexpr unsigned char kByteOrder = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;

// The DOS viewer's first instructions up to the operands that name its zeroed data:
// cld; mov ax,[2]; mov bx,cs; sub ax,bx; cmp ax,1000h; jb (any); mov esp,0FFF0h; mov di,...
constexpr uint8_t kDosStart[] = {0xFC, 0xA1, 0x02, 0x00, 0x8C, 0xCB, 0x29, 0xD8, 0x3D, 0x00,
                                 0x10, 0x72, 0x00, 0x66, 0xBC, 0xF0, 0xFF, 0x00, 0x00, 0xBF};
constexpr size_t kDosJumpAt = 12;      // the jb's distance, which may differ between builds
constexpr size_t kDosBssStartAt = 20;  // mov di, __bss_start
constexpr size_t kDosBssEndAt = 23;    // after B9: mov cx, __bss_end
constexpr uint8_t kMovCx = 0xB9;
constexpr size_t kDosStartSize = 25;
constexpr unsigned kComLoad = 0x100;                // a .COM is loaded after its 256-byte PSP
constexpr unsigned kComMaxBytes = 0x10000 - 0x100;  // 65,280: the rest of the 64 KiB segment
constexpr unsigned kDosStackTop = 0xFFF0;           // where the start-up code puts the stack
constexpr unsigned kDosBssAlignment = 64;           // more than the zeroed data is aligned to

bool StartsWithDosViewer(const std::vector<uint8_t>& image) {
  if (image.size() < kDosStartSize) return false;
  for (size_t i = 0; i < sizeof kDosStart; ++i)
    if (i != kDosJumpAt && image[i] != kDosStart[i]) return false;
  return image[kDosBssEndAt - 1] == kMovCx;
}

bool IsElf(const std::vector<uint8_t>& image) {
  return image.size() >= SELFMAG && std::memcmp(image.data(), ELFMAG, SELFMAG) == 0;
}

template <typename T>
T Read(const std::vector<uint8_t>& image, size_t at) {
  T value;
  std::memcpy(&value, image.data() + at, sizeof value);
  return value;
}

unsigned Word(const std::vector<uint8_t>& image, size_t at) { return image[at] | image[at + 1] << 8; }

// The checks of an ELF program of this machine's class, its headers being Header and Segment.
template <typename Header, typename Segment>
bool CheckElf(const std::vector<uint8_t>& image, size_t blockStart, std::string& why, uint16_t* machine) {
  if (image.size() < sizeof(Header)) {
    why = "the file is cut short: it ends inside its ELF header";
    return false;
  }
  Header h = Read<Header>(image, 0);
  if (h.e_type != ET_EXEC && h.e_type != ET_DYN) {
    why = "this ELF file is not a program (a viewer or a reader made by tavrin is one)";
    return false;
  }
  if (ThisMachine() != EM_NONE && !KnownMachine(h.e_machine)) {
    why = "this is a program for another kind of processor";
    return false;
  }
  if (machine) *machine = h.e_machine;
  if (h.e_phnum == 0 || h.e_phentsize != sizeof(Segment) || h.e_phoff > image.size() ||
      (image.size() - h.e_phoff) / sizeof(Segment) < h.e_phnum) {
    why = "the file is cut short: its program headers are not all in it";
    return false;
  }
  bool blockLoaded = false;
  for (size_t i = 0; i < h.e_phnum; ++i) {
    Segment s = Read<Segment>(image, h.e_phoff + i * sizeof(Segment));
    if (s.p_offset > image.size() || s.p_filesz > image.size() - s.p_offset) {
      unsigned long long offset = s.p_offset, reach = offset + s.p_filesz;
      if (reach < offset) reach = ULLONG_MAX;
      why = "the file is cut short: it has " + std::to_string(image.size()) + " bytes, and its program reaches byte " +
            std::to_string(reach);
      return false;
    }
    if (s.p_type == PT_LOAD && s.p_offset <= blockStart && blockStart + kBlockSize <= s.p_offset + s.p_filesz)
      blockLoaded = true;
  }
  if (!blockLoaded) {
    why = "its document block is not in the data that the program loads when it runs";
    return false;
  }
  return true;
}

// A Windows program: "MZ", the PE header where the DOS header's last field says, for x86-64.
constexpr size_t kPeOffsetAt = 0x3C;
constexpr uint16_t kPeMachineX8664 = 0x8664;
constexpr uint16_t kPe32Plus = 0x20B;
constexpr uint16_t kConsoleSubsystem = 3;
constexpr uint16_t kExecutableImage = 0x0002;
constexpr size_t kCoffHeaderSize = 20, kSectionSize = 40, kSubsystemAt = 68;

uint16_t Little16(const std::vector<uint8_t>& image, size_t at) {
  return static_cast<uint16_t>(image[at] | image[at + 1] << 8);
}
uint32_t Little32(const std::vector<uint8_t>& image, size_t at) {
  return static_cast<uint32_t>(Little16(image, at)) | static_cast<uint32_t>(Little16(image, at + 2)) << 16;
}

// Where the PE signature stands; 0 when the file is not a PE program.
size_t PeHeaderAt(const std::vector<uint8_t>& image) {
  if (image.size() < kPeOffsetAt + 4 || image[0] != 'M' || image[1] != 'Z') return 0;
  size_t at = Little32(image, kPeOffsetAt);
  if (at < kPeOffsetAt + 4 || at > image.size() || image.size() - at < 4 + kCoffHeaderSize) return 0;
  return std::memcmp(image.data() + at, "PE\0\0", 4) == 0 ? at : 0;
}

// A console program for x86-64 whose sections lie in the file, with the block in the file
// bytes of one of them, which the loader maps when the program starts.
bool CheckWindowsExe(const std::vector<uint8_t>& image, size_t blockStart, std::string& why) {
  size_t pe = PeHeaderAt(image);
  if (pe == 0) {
    why = IsElf(image)                 ? "this is a program of this system, not a Windows program; --target windows "
                                         "takes the Windows viewer or a Windows reader"
          : StartsWithDosViewer(image) ? "this is the DOS viewer, a .COM program; make a DOS reader with --target dos"
                                       : "this is no Windows program: it has no PE header";
    return false;
  }
  size_t coff = pe + 4;
  if (Little16(image, coff) != kPeMachineX8664) {
    why = "this is a Windows program for another kind of processor";
    return false;
  }
  size_t sections = Little16(image, coff + 2), optionalSize = Little16(image, coff + 16);
  size_t optional = coff + kCoffHeaderSize;
  if (image.size() < optional + optionalSize || optionalSize < kSubsystemAt + 2 ||
      image.size() - optional - optionalSize < sections * kSectionSize) {
    why = "the file is cut short: its headers reach past its end";
    return false;
  }
  if (!(Little16(image, coff + 18) & kExecutableImage) || Little16(image, optional) != kPe32Plus ||
      Little16(image, optional + kSubsystemAt) != kConsoleSubsystem) {
    why = "this is not a 64-bit Windows console program";
    return false;
  }
  bool blockLoaded = false;
  for (size_t i = 0; i < sections; ++i) {
    size_t s = optional + optionalSize + i * kSectionSize;
    uint64_t virtualSize = Little32(image, s + 8), rawSize = Little32(image, s + 16), rawAt = Little32(image, s + 20);
    if (rawSize > 0 && rawAt + rawSize > image.size()) {
      why = "the file is cut short: it has " + std::to_string(image.size()) + " bytes, and its program reaches byte " +
            std::to_string(rawAt + rawSize);
      return false;
    }
    uint64_t loaded = std::min(rawSize, virtualSize);
    if (rawAt <= blockStart && blockStart + kBlockSize <= rawAt + loaded) blockLoaded = true;
  }
  if (!blockLoaded) {
    why = "its document block is not in the data that the program loads when it runs";
    return false;
  }
  return true;
}

bool CheckProgramOfThisSystem(const std::vector<uint8_t>& image, size_t blockStart, std::string& why,
                              uint16_t* machine) {
  if (!IsElf(image)) {
    why = StartsWithDosViewer(image) ? "this is the DOS viewer, a .COM program; make a DOS reader with --target dos"
          : IsWindowsProgram(image)  ? "this is a Windows program; make a Windows reader with --target windows"
                                     : "this is no program of this system: it has no ELF header";
    return false;
  }
  if (image.size() <= EI_VERSION || image[EI_CLASS] != kClass || image[EI_DATA] != kByteOrder ||
      image[EI_VERSION] != EV_CURRENT) {
    why = "this is a program for another kind of processor";
    return false;
  }
  if (kClass == ELFCLASS64) return CheckElf<Elf64_Ehdr, Elf64_Phdr>(image, blockStart, why, machine);
  return CheckElf<Elf32_Ehdr, Elf32_Phdr>(image, blockStart, why, machine);
}

bool CheckDosCom(const std::vector<uint8_t>& image, std::string& why) {
  if (IsElf(image)) {
    why = "this is a program of this system, not a DOS .COM; --target dos takes the DOS viewer or a DOS reader";
    return false;
  }
  if (image.size() > kComMaxBytes) {
    why = "it has " + std::to_string(image.size()) + " bytes; a .COM program holds at most " +
          std::to_string(kComMaxBytes) + " (64 KiB less the 256 of its PSP)";
    return false;
  }
  if (!StartsWithDosViewer(image)) {
    why = "this is not the DOS viewer: it does not start with the viewer's start-up code";
    return false;
  }
  unsigned fileEnd = kComLoad + static_cast<unsigned>(image.size());
  unsigned bssStart = Word(image, kDosBssStartAt), bssEnd = Word(image, kDosBssEndAt);
  if (bssStart < fileEnd) {
    why = "the file is longer than its program: its data starts at byte " + std::to_string(bssStart - kComLoad);
    return false;
  }
  if (bssStart - fileEnd >= kDosBssAlignment) {
    why = "the file is cut short: it has " + std::to_string(image.size()) + " bytes, and its program needs about " +
          std::to_string(bssStart - kComLoad);
    return false;
  }
  if (bssEnd < bssStart || bssEnd > kDosStackTop) {
    why = "its data does not fit below its stack in the 64 KiB of a .COM";
    return false;
  }
  return true;
}

}  // namespace

bool CheckViewerProgram(const std::vector<uint8_t>& image, ProgramKind kind, std::string& why, uint16_t* machine) {
  if (kind == ProgramKind::WebPage) {
    if (IsWebPage(image)) return true;
    why = "this is not a web page; --target web takes the web viewer or a web reader";
    return false;
  }
  if (IsWebPage(image)) {
    if (kind != ProgramKind::DosCom) return true;  // a page names its own kind, as --target web does
    why = "this is a web page, not a DOS .COM; --target dos takes the DOS viewer or a DOS reader";
    return false;
  }
  std::optional<size_t> block = FindBlock(image, why);
  if (!block) return false;
  if (kind == ProgramKind::DosCom) return CheckDosCom(image, why);
  if (kind == ProgramKind::WindowsExe) return CheckWindowsExe(image, *block, why);
  return CheckProgramOfThisSystem(image, *block, why, machine);
}

}  // namespace tavrin
