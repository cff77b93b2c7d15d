// The reader's three attributes, chosen once by start-up (viewer/start_up.cpp) from the
// document block or a colour scheme and read by everything that draws. CurrentColor
// (screen/console.h) is the console's own attribute beside them.
#pragma once
#include <cstdint>

struct ReaderColors {
  uint8_t NormalColor = 0x07;     // body text
  uint8_t HighlightColor = 0x0E;  // highlighted body text (style runs)
  uint8_t StatusColor = 0x70;     // the title bar and the command line
};

extern ReaderColors Colors;
