// Whether a viewer file is a whole program of the kind of reader being made, so that a
// reader copied from it runs: an ELF program of this machine for this system, a .COM of the
// DOS viewer's layout for DOS, a PE console program for x86-64 Windows.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tavrin {

enum class ProgramKind { Elf, DosCom, WebPage, WindowsExe };

// True when `image` is a complete program of `kind` with one document block: for an ELF, this
// machine's class, byte order and processor, an executable, every segment within the file
// and the block inside a loaded segment's file bytes; for a .COM, at most 65,280 bytes, the
// DOS viewer's start-up code first, and the file as long as that code says; for a web page,
// an HTML page (its block element is checked as it is written), which is taken for this
// system's kind too, since a page is made as a page whatever the target. False with the
// reason in `why` otherwise, the reason of a file without a block first.
bool CheckViewerProgram(const std::vector<uint8_t>& image, ProgramKind kind, std::string& why);

}  // namespace tavrin
