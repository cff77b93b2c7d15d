// The program's frame: start-up up to the first page, the colour schemes and the shut-down
// that restores the screen.
#pragma once
#include <cstdint>

#include "page/viewer_state.h"

inline constexpr uint8_t kSchemeCount = 19;  // schemes 0 to 18

// Runs the reader from start-up to the end; ends the program itself.
[[noreturn]] void RunViewer();
// The same on a state record that the caller owns (the test host inspects it).
[[noreturn]] void RunViewerOn(ViewerState& state);
// Start-up up to the first page, as every run of the viewer begins (RunViewerOn, and the
// randomised sessions, which then hand the keys to HandleKey one by one): the screen
// (StartScreen), PrepareDocument, the title bar, the command line and the first page.
void StartViewer(ViewerState& state);

void ApplyColorScheme(uint8_t scheme);
// Blinking back on, the screen blank in the start attribute, the cursor home and visible, exit 0.
[[noreturn]] void ShutDown(ViewerState& state);

// Start-up steps 1 to 9 without drawing: colours, parameter, header and line index.
// The caller has started the screen (StartScreen).
void PrepareDocument(ViewerState& state);

// The reader without a screen, for a host whose output is not a terminal: the screen started,
// PrepareDocument, then the document body as plain text on the standard output
// (WriteBodyPlain). Returns the I/O error code of its writes, 0 when all went out.
uint16_t WriteDocumentPlain();
