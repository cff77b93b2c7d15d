// The machines that tavrin makes readers for: one row each, naming the kind of program its
// viewer is, the processor an ELF viewer is built for, and where its viewer comes from. A new
// target is one more row.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/tavrin/viewer_program.h"

namespace tavrin {

// The viewers that tavrin carries inside itself (embedded_viewer.h).
enum class BuiltIn { None, Posix, Dos, Web, Windows };

struct Target {
  const char* name;   // --target's value
  ProgramKind kind;   // what its viewer's file is, and so how it is checked and written
  uint16_t machine;   // an ELF viewer's processor as its header names it (e_machine); 0: this machine's
  const char* about;  // the usage text's words for it
  // The viewer built into tavrin for it; an ELF target of this machine's processor takes this
  // machine's viewer whatever the row says.
  BuiltIn builtIn;
  // Its viewer's file among the viewers installed beside tavrin (docs: PREFIX/lib/tavrin), for
  // a viewer built for another processor; null when the target has none.
  const char* viewerFile;
};

extern const Target kTargets[];
extern const size_t kTargetCount;

// The row of `name`, or null.
const Target* FindTarget(const std::string& name);
// The default target: readers for this machine.
const Target& PosixTarget();
// The names, for a message: "posix, dos, web, ... or windows".
std::string TargetNames();

// This machine's processor as an ELF header names it (EM_NONE when not known here).
uint16_t ThisMachine();
// An ELF viewer's processor in words, e.g. "ARM64 (aarch64)", for the processors of the
// table; empty for others.
std::string MachineName(uint16_t machine);
// The table's target for an ELF processor other than this machine's ("linux-arm64"), or null.
const Target* TargetOfMachine(uint16_t machine);
// Whether an ELF viewer for `machine` makes readers that the table knows.
bool KnownMachine(uint16_t machine);

// The built-in viewer that serves `target`: its row's, or this machine's for an ELF target of
// this machine's processor.
BuiltIn BuiltInOf(const Target& target);
// The folders where the viewers of other processors are looked for: lib/tavrin beside the
// program's own folder (an install: PREFIX/bin/tavrin and PREFIX/lib/tavrin/), then lib/tavrin
// inside it (the build tree: build/tavrin and build/lib/tavrin/).
std::vector<std::string> ViewerDirs();

}  // namespace tavrin
