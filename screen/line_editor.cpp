// Placeholder until the line editor lands: returns the initial text, refused.
#include "screen/line_editor.h"

String255 EditLine(uint8_t, uint8_t, Text initial, uint8_t, uint16_t& accepted) {
  String255 s;
  Assign(s, initial);
  accepted = 0;
  return s;
}
