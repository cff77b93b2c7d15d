// The viewer program that tavrin carries inside itself, so that `tavrin make` works from any
// directory without naming one.
#pragma once
#include <cstdint>
#include <vector>

namespace tavrin {

// A copy of the built-in viewer's file; empty when tavrin was built without one.
std::vector<uint8_t> EmbeddedViewer();
// The same for the DOS viewer, a .COM program.
std::vector<uint8_t> EmbeddedDosViewer();
// The same for the web viewer, an HTML page.
std::vector<uint8_t> EmbeddedWebViewer();
// The same for the Windows viewer, a console program; empty when it was not built.
std::vector<uint8_t> EmbeddedWindowsViewer();

}  // namespace tavrin
