// The viewer programs that tavrin carries inside itself, so that `tavrin make` works from any
// directory without naming one, and the viewers of other processors installed beside it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/tavrin/targets.h"

namespace tavrin {

// A copy of the built-in viewer's file; empty when tavrin was built without one.
std::vector<uint8_t> EmbeddedViewer();
// The same for the DOS viewer, a .COM program.
std::vector<uint8_t> EmbeddedDosViewer();
// The same for the web viewer, an HTML page.
std::vector<uint8_t> EmbeddedWebViewer();
// The same for the Windows viewer, a console program; empty when it was not built.
std::vector<uint8_t> EmbeddedWindowsViewer();

// The viewer for `target`: the one built in, or its file in the first of `dirs` that holds
// it (ViewerDirs()). False with the reason in `why` when there is none.
bool LoadTargetViewer(const Target& target, const std::vector<std::string>& dirs, std::vector<uint8_t>& image,
                      std::string& why);

}  // namespace tavrin
