// The one-line editor: a field of MaxLen cells at (column, row) in which the user types and
// corrects a short text, with insert and overwrite, the arrows, Home, End, Del, Backspace,
// Enter and Esc. The cursor shows only while editing. The first typed character replaces the
// initial text; InsertMode (toggled by Ins) carries over from one edit to the next.
#pragma once
#include <cstdint>

#include "machine/pstring.h"

inline constexpr uint8_t kSearchTextCapacity = 28;  // the longest answer: the Find field and the dialog's

// The line editor's process-wide state.
struct LineEditorState {
  bool InsertMode = true;  // typing inserts (true) or overwrites; Ins toggles it, start-up sets it
  // The codes that may be typed: bytes 4 to 15 (codes 32 to 127) of a 256-bit set, as the
  // document block keeps its EditableChars; start-up points here. Null: nothing may be typed.
  const uint8_t* EditableChars = nullptr;
};

extern LineEditorState LineEditor;

// How an edit ended: the final text (the initial text after Esc), and whether the field was
// left with Enter (true) or Esc.
struct EditedLine {
  String255 text;
  bool accepted;
};

// Leaves CurrentColor at Colors.NormalColor and the cursor hidden. A field that would run past
// column 80 is cut there; an initial text longer than the field is cut to it.
EditedLine EditLine(uint8_t column, uint8_t row, Text initial, uint8_t maxLength);
