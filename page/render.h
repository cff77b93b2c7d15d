// Page rendering: the title bar (row 1), the body rows (2 to 24), the command line (row 25),
// the position fields and the two-second message. All drawing goes through WriteAt except
// the row moves of ScrollBody (the video BIOS's scroll).
#pragma once
#include <cstdint>

#include "machine/pstring.h"
#include "page/viewer_state.h"

inline constexpr uint8_t kTitleRow = 1;
inline constexpr uint8_t kFirstBodyRow = 2;
inline constexpr uint8_t kLastBodyRow = 24;
inline constexpr uint8_t kCommandRow = 25;
inline constexpr uint16_t kMessageMs = 2000;

void DrawTitleBar(const ViewerState& state);
// Draws body line `line` on the row from its start in the line index, or blanks the row in
// CurrentColor when the line lies past the end. Changes no field of the state: the caller
// places the page (BottomLine).
void DrawRow(const ViewerState& state, uint8_t row, uint16_t line);
// DrawRow for rows 2 to 24: the page whose last row shows BottomLine.
void RedrawPage(const ViewerState& state);

// Placing a page: its top line is on row 2, its last line on row 24, kBodyRows lines in all.
// The top line of the page on the screen, whose last row shows BottomLine.
uint16_t TopLine(const ViewerState& state);
// The top line of the page whose last row shows line `bottom`; 1 for a bottom line within the
// first page.
uint16_t TopLineEndingAt(uint16_t bottom);
// The top line that puts `line` on body row `row`; 1 when the line stands higher on the first page.
uint16_t TopLineShowing(uint16_t line, uint8_t row);
// Shows the page from line `top` (1 to LineCount): BottomLine for it, then RedrawPage.
void ShowPageFrom(ViewerState& state, uint16_t top);
// Direction 0 moves rows 3-24 up one row, anything else rows 2-23 down; the freed row is
// blank in CurrentColor.
void ScrollBody(uint8_t direction);
void DrawCommandLine(ViewerState& state);
void ShowPosition(ViewerState& state);
// The message in F0h on row 25 for two seconds, then the command line again.
void ShowMessage(ViewerState& state, Text message);
