// Whether a viewer file is a whole program of the kind of reader being made, so that a
// reader copied from it runs: an ELF program for this system on one of the processors that
// tavrin makes readers for, a .COM of the DOS viewer's layout for DOS, a 64-bit console
// program for Windows.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tavrin {

enum class ProgramKind { Elf, DosCom, WebPage, WindowsExe };

// True when `image` is a complete program of `kind` with one document block: for an ELF, this
// machine's class and byte order, a processor of the targets (targets.h; its e_machine in
// `machine` when given), an executable, every segment within the file
// and the block inside a loaded segment's file bytes; for a .COM, at most 65,280 bytes, the
// DOS viewer's start-up code first, and the file as long as that code says; for Windows, a
// PE console program for x86-64 with its sections in the file and the block in one; for a web page,
// an HTML page (its block element is checked as it is written), which is taken for this
// system's kind too, since a page is made as a page whatever the target. False with the
// reason in `why` otherwise, the reason of a file without a block first.
bool CheckViewerProgram(const std::vector<uint8_t>& image, ProgramKind kind, std::string& why,
                        uint16_t* machine = nullptr);

}  // namespace tavrin
