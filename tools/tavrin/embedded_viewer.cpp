// The viewers' files, included byte for byte at build time. TAVRIN_VIEWER_FILE,
// TAVRIN_DOS_VIEWER_FILE, TAVRIN_WEB_VIEWER_FILE and TAVRIN_WINDOWS_VIEWER_FILE (strings)
// name them; the build recompiles this file whenever a viewer changes.
#include "tools/tavrin/embedded_viewer.h"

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

std::vector<uint8_t> EmbeddedViewer() {
#ifdef TAVRIN_VIEWER_FILE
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

}  // namespace tavrin
