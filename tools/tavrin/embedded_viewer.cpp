// The viewers' files, included byte for byte at build time. TAVRIN_VIEWER_FILE,
// TAVRIN_DOS_VIEWER_FILE, TAVRIN_WEB_VIEWER_FILE and TAVRIN_WINDOWS_VIEWER_FILE (strings)
// name them; the build recompiles this file whenever a viewer changes.
#include "tools/tavrin/embedded_viewer.h"

#include <unistd.h>

#include "tools/tavrin/file_io.h"

// Defines the symbols NAME_begin and NAME_end around the file's bytes.
#define TAVRIN_INCLUDE_FILE(name, file)                \
  asm(".section .rodata\n"                             \
      ".balign 16\n"                                   \
      ".globl " #name "_begin, " #name                 \
      "_end\n"                                         \
      ".hidden " #name "_begin, " #name "_end\n" #name \
      "_begin:\n"                                      \
      ".incbin \"" file "\"\n" #name                   \
      "_end:\n"                                        \
      ".previous\n");                                  \
  extern "C" const uint8_t name##_begin[];             \
  extern "C" const uint8_t name##_end[];

#ifdef TAVRIN_VIEWER_FILE
// The path must be a string literal, since the macro joins it to the .incbin line. Each viewer has
// its own condition, so a build can leave any of them out.
TAVRIN_INCLUDE_FILE(tavrin_viewer, TAVRIN_VIEWER_FILE)
#endif
#ifdef TAVRIN_DOS_VIEWER_FILE
TAVRIN_INCLUDE_FILE(tavrin_dos_viewer, TAVRIN_DOS_VIEWER_FILE)
#endif
#ifdef TAVRIN_WEB_VIEWER_FILE
TAVRIN_INCLUDE_FILE(tavrin_web_viewer, TAVRIN_WEB_VIEWER_FILE)
#endif
#ifdef TAVRIN_WINDOWS_VIEWER_FILE
TAVRIN_INCLUDE_FILE(tavrin_windows_viewer, TAVRIN_WINDOWS_VIEWER_FILE)
#endif

namespace tavrin {

// Gives a fresh copy that the caller may change, while the included bytes stay in read-only data.
// An empty vector means that the build has no such viewer, which is what LoadTargetViewer tests.
std::vector<uint8_t> EmbeddedViewer() {
#ifdef TAVRIN_VIEWER_FILE
  // Two pointers cannot be byte elements, so the braces choose the constructor that copies the
  // range from begin up to end.
  return {tavrin_viewer_begin, tavrin_viewer_end};
#else
  return {};
#endif
}

std::vector<uint8_t> EmbeddedDosViewer() {
#ifdef TAVRIN_DOS_VIEWER_FILE
  return {tavrin_dos_viewer_begin, tavrin_dos_viewer_end};
#else
  return {};
#endif
}

std::vector<uint8_t> EmbeddedWebViewer() {
#ifdef TAVRIN_WEB_VIEWER_FILE
  return {tavrin_web_viewer_begin, tavrin_web_viewer_end};
#else
  return {};
#endif
}

std::vector<uint8_t> EmbeddedWindowsViewer() {
#ifdef TAVRIN_WINDOWS_VIEWER_FILE
  return {tavrin_windows_viewer_begin, tavrin_windows_viewer_end};
#else
  return {};
#endif
}

// Tries the built-in viewer first, then the target's file in each folder in turn, and the first
// one found wins. `image` is replaced at once and is empty after a failure.
bool LoadTargetViewer(const Target& target, const std::vector<std::string>& dirs, std::vector<uint8_t>& image,
                      std::string& why) {
  BuiltIn builtIn = BuiltInOf(target);
  image = builtIn == BuiltIn::Posix     ? EmbeddedViewer()
          : builtIn == BuiltIn::Dos     ? EmbeddedDosViewer()
          : builtIn == BuiltIn::Web     ? EmbeddedWebViewer()
          : builtIn == BuiltIn::Windows ? EmbeddedWindowsViewer()
                                        : std::vector<uint8_t>{};
  if (!image.empty()) return true;
  // Only a target that has no built-in kind is looked for on disk. One whose viewer the build left
  // out goes to the last message, whatever the folders hold.
  if (builtIn == BuiltIn::None && target.viewerFile) {
    for (const std::string& dir : dirs) {
      std::string path = dir + "/" + target.viewerFile, bytes;
      // A folder without the file is passed over, but a file that is there and cannot be read ends
      // the search with its own reason instead of letting a later folder hide the trouble.
      if (access(path.c_str(), F_OK) != 0) continue;
      if (!ReadWholeFile(path, kMaxReaderBytes, bytes, why)) return false;
      image.assign(bytes.begin(), bytes.end());
      return true;
    }
    // The folders that are there, or the first, where an install puts the viewers.
    std::string looked;
    for (const std::string& dir : dirs)
      if (access(dir.c_str(), F_OK) == 0) looked += (looked.empty() ? "" : " or ") + dir;
    // With no folders at all `looked` stays empty and the message leaves out its "(in ...)".
    if (looked.empty() && !dirs.empty()) looked = dirs.front();
    why = std::string("this tavrin has no viewer for ") + target.name + ": no " + target.viewerFile + " beside it" +
          (looked.empty() ? std::string() : " (in " + looked + ")") +
          "; build it with make cross, or name one with --viewer PATH";
    return false;
  }
  // Also reached by a target with neither a built-in kind nor a file name. A program kind not
  // listed adds no word, which leaves "without a viewer".
  why = std::string("this tavrin was built without a ") +
        (target.kind == ProgramKind::DosCom       ? "DOS "
         : target.kind == ProgramKind::WebPage    ? "web "
         : target.kind == ProgramKind::WindowsExe ? "Windows "
                                                  : "") +
        "viewer; name one with --viewer PATH";
  return false;
}

}  // namespace tavrin
