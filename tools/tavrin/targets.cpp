/*
 * Answers lookups on one constant table of targets, by name or by ELF processor number. The
 * processor tavrin is compiled for decides which ELF rows take the posix viewer, so one row can
 * resolve differently in another build. Only the viewer folders are worked out from the running
 * program's own path.
 */
#include "tools/tavrin/targets.h"

#include <elf.h>
#include <unistd.h>

#include <climits>

namespace tavrin {

// The posix row must stay first, since PosixTarget returns row 0; messages list the names in this
// order.
const Target kTargets[] = {
    {"posix", ProgramKind::Elf, 0, "a reader for this system", BuiltIn::Posix, nullptr},
    {"dos", ProgramKind::DosCom, 0, "a DOS .COM reader (386 or later)", BuiltIn::Dos, nullptr},
    {"web", ProgramKind::WebPage, 0, "one HTML page that opens in a browser", BuiltIn::Web, nullptr},
    {"linux-x86-64", ProgramKind::Elf, EM_X86_64, "Linux on x86-64 PCs", BuiltIn::None, "viewer-linux-x86-64"},
    {"linux-arm64", ProgramKind::Elf, EM_AARCH64, "Linux on ARM64 (aarch64): Raspberry Pi, Termux", BuiltIn::None,
     "viewer-linux-arm64"},
    {"linux-riscv64", ProgramKind::Elf, EM_RISCV, "Linux on 64-bit RISC-V", BuiltIn::None, "viewer-linux-riscv64"},
    {"windows", ProgramKind::WindowsExe, 0, "a reader for the Windows console on x86-64 (guide.exe)", BuiltIn::Windows,
     nullptr},
};
const size_t kTargetCount = sizeof kTargets / sizeof kTargets[0];

const Target* FindTarget(const std::string& name) {
  for (const Target& t : kTargets)
    if (name == t.name) return &t;
  return nullptr;
}

const Target& PosixTarget() { return kTargets[0]; }

std::string TargetNames() {
  std::string names;
  for (size_t i = 0; i < kTargetCount; ++i) {
    // With seven rows, ", " goes before rows 1 to 5 and " or " before row 6.
    if (i > 0) names += i + 1 == kTargetCount ? " or " : ", ";
    names += kTargets[i].name;
  }
  return names;
}

uint16_t ThisMachine() {
#if defined(__x86_64__)
  return EM_X86_64;
#elif defined(__i386__)
  return EM_386;
#elif defined(__aarch64__)
  return EM_AARCH64;
#elif defined(__arm__)
  return EM_ARM;
#elif defined(__riscv)
  return EM_RISCV;
#elif defined(__powerpc64__)
  return EM_PPC64;
#elif defined(__s390x__)
  return EM_S390;
#else
  return EM_NONE;
#endif
}

std::string MachineName(uint16_t machine) {
  switch (machine) {
    case EM_X86_64: return "x86-64";
    case EM_AARCH64: return "ARM64 (aarch64)";
    case EM_RISCV: return "64-bit RISC-V";
    default: return {};
  }
}

const Target* TargetOfMachine(uint16_t machine) {
  // Skipping machine 0 keeps EM_NONE, which is also 0, from matching the posix row.
  for (const Target& t : kTargets)
    if (t.kind == ProgramKind::Elf && t.machine != 0 && t.machine == machine) return &t;
  return nullptr;
}

// This machine is tested separately because it may have no row, as with EM_386.
bool KnownMachine(uint16_t machine) { return machine == ThisMachine() || TargetOfMachine(machine) != nullptr; }

BuiltIn BuiltInOf(const Target& target) {
  // On x86-64, linux-x86-64 gives Posix although its row says None.
  if (target.kind == ProgramKind::Elf && (target.machine == 0 || target.machine == ThisMachine()))
    return BuiltIn::Posix;
  return target.builtIn;
}

std::vector<std::string> ViewerDirs() {
  char self[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return {};
  auto parent = [](const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
  };
  // readlink writes no terminating zero, so the length n bounds the string.
  std::string dir = parent(std::string(self, static_cast<size_t>(n)));
  // For /usr/bin/tavrin: /usr/lib/tavrin, then /usr/bin/lib/tavrin.
  return {parent(dir) + "/lib/tavrin", dir + "/lib/tavrin"};
}

}  // namespace tavrin
