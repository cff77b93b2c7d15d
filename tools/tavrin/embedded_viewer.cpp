// The viewer's file, included byte for byte at build time. TAVRIN_VIEWER_FILE (a string) names it; the
// build recompiles this file whenever the viewer changes.
#include "tools/tavrin/embedded_viewer.h"

#ifdef TAVRIN_VIEWER_FILE
asm(".section .rodata\n"
    ".balign 16\n"
    ".globl tavrin_viewer_begin, tavrin_viewer_end\n"
    ".hidden tavrin_viewer_begin, tavrin_viewer_end\n"
    "tavrin_viewer_begin:\n"
    ".incbin \"" TAVRIN_VIEWER_FILE "\"\n"
    "tavrin_viewer_end:\n"
    ".previous\n");
extern "C" const uint8_t tavrin_viewer_begin[];
extern "C" const uint8_t tavrin_viewer_end[];
#endif

namespace tavrin {

std::vector<uint8_t> EmbeddedViewer() {
#ifdef TAVRIN_VIEWER_FILE
  return {tavrin_viewer_begin, tavrin_viewer_end};
#else
  return {};
#endif
}

}  // namespace tavrin
