// Terminal types of the tests' own: terminfo entries compiled by tic into a scratch
// directory that lasts as long as the test program. A test names the directory in TERMINFO.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/support/scratch_directory.h"

namespace testterm {

// xterm-256color with the flags that announce 24-bit colour: terminfo's RGB (tavrin-rgb) and
// tmux's Tc (tavrin-tc).
inline constexpr const char* kDirectColourEntries =
    "tavrin-rgb|24-bit test entry,\n\tRGB, use=xterm-256color,\n"
    "tavrin-tc|24-bit test entry,\n\tTc, use=xterm-256color,\n";

// A terminal that cannot address the cursor.
inline constexpr const char* kNoCursorEntry =
    "nocursor|a terminal that cannot address the cursor,\n\tcols#80, lines#25, bel=^G, cr=\\r,\n";

// Broken entries as a damaged database may hold them: setaf with a string parameter, which
// tiparm would read from the number given (tavrin-strparam), and setaf dividing INT_MIN by -1,
// which traps in tiparm (tavrin-intmin).
inline constexpr const char* kBrokenEntries =
    "tavrin-strparam|setaf with a string parameter,\n\tsetaf=\\E[%p1%sm, use=xterm-256color,\n"
    "tavrin-intmin|setaf dividing INT_MIN by -1,\n"
    "\tsetaf=\\E[%p1%{2147483647}%-%{1}%-%{0}%{1}%-%/%dm, use=xterm-256color,\n";

// Pairs of entries that differ only in rep: ansi (8 colours, no bce, rep) with and without it,
// and tmux-256color (no bce, no rep) with tmux's own repeat and without.
inline constexpr const char* kRepeatEntries =
    "tavrin-ansi-rep|ansi with rep,\n\tuse=ansi,\n"
    "tavrin-ansi-norep|ansi without rep,\n\trep@, use=ansi,\n"
    "tavrin-tmux-rep|tmux-256color with rep,\n\trep=%p1%c\\E[%p2%{1}%-%db, use=tmux-256color,\n"
    "tavrin-tmux-norep|tmux-256color as it is,\n\tuse=tmux-256color,\n";

// Compiles the entries into the directory and gives its path.
inline std::string CompileEntries(const scratch::ScratchDirectory& dir, const std::string& entries) {
  std::string source = dir.path() + "/entries.src";
  std::ofstream(source) << entries;
  EXPECT_EQ(std::system(("tic -x -o " + dir.path() + " " + source).c_str()), 0) << "tic compiles the entries";
  return dir.path();
}

// The directory of the 24-bit entries, compiled at the first call.
inline std::string DirectColourTerminfo() {
  static const scratch::ScratchDirectory dir(scratch::ScratchDirectory::Entry::StayOutside);
  static const std::string path = CompileEntries(dir, kDirectColourEntries);
  return path;
}

// The directory of the entry without cursor addressing, compiled at the first call.
inline std::string NoCursorTerminfo() {
  static const scratch::ScratchDirectory dir(scratch::ScratchDirectory::Entry::StayOutside);
  static const std::string path = CompileEntries(dir, kNoCursorEntry);
  return path;
}

// The directory of the broken entries, compiled at the first call.
inline std::string BrokenTerminfo() {
  static const scratch::ScratchDirectory dir(scratch::ScratchDirectory::Entry::StayOutside);
  static const std::string path = CompileEntries(dir, kBrokenEntries);
  return path;
}

// The directory of the entries with and without rep, compiled at the first call.
inline std::string RepeatTerminfo() {
  static const scratch::ScratchDirectory dir(scratch::ScratchDirectory::Entry::StayOutside);
  static const std::string path = CompileEntries(dir, kRepeatEntries);
  return path;
}

}  // namespace testterm
