// The display adapter: where the text screen lives, whether writes wait for the retrace,
// blinking or bright backgrounds, the cursor shapes, and direct screen writing. What was
// found is kept in Screen (machine/pc_interface.h), which the hosts may read.
#pragma once
#include <cstdint>

#include "machine/pc_interface.h"
#include "machine/pstring.h"

uint8_t GetVideoMode();
bool HasEgaOrVga();
// Sets Screen's segment, retrace wait and cursor top line from the mode found at start: the
// one place that decides where the text screen is, for WriteAt and the console alike.
void DetectScreen();
bool IsColorScreen();
void BlinkOff(uint8_t kind);
void BlinkOn(uint8_t kind);
void SetCursorShape(uint8_t top, uint8_t bottom);
void CursorOn();
void CursorOff();

// Writes the text into consecutive cells from (column, row) in the attribute, straight into
// screen memory; a text that would run past the last cell of the screen is cut there.
// Does not move the cursor or touch CurrentColor.
void WriteAt(uint8_t column, uint8_t row, uint8_t attribute, Text text);

inline uint8_t MakeAttr(uint8_t foreground, uint8_t background) {
  return static_cast<uint8_t>((background * 16) | foreground);
}

// A string of count copies of the character.
String255 Replicate(uint8_t c, uint8_t count);

// Screen size, in cells.
inline constexpr uint8_t kScreenColumns = 80;
inline constexpr uint8_t kScreenRows = 25;
