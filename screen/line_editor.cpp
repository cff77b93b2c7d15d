// The one-line editor. During an edit the text never exceeds the field's length, the edit
// position stays within 1 .. min(length + 1, field length), and the cursor stands on the
// cell of the edit position. Every change repaints the whole field.
#include "screen/line_editor.h"

#include "screen/adapter.h"
#include "screen/colors.h"
#include "screen/console.h"

LineEditorState LineEditor;

namespace {

// One edit: lives only for the call.
struct Edit {
  String255 saved;  // the initial text, given back after Esc
  String255 text;   // the text being edited
  int16_t pos = 1;  // 1-based index of the character under the cursor
  uint8_t fieldColumn = 1;
  uint8_t row = 1;
  uint8_t maxLength = 1;
  bool firstKey = true;
};

uint8_t Length(const Edit& e) { return e.text.length; }

bool IsEditable(uint8_t c) {
  const uint8_t* set = LineEditor.EditableChars;
  return set != nullptr && c >= 32 && c < 128 && ((set[(c >> 3) - 4] >> (c & 7)) & 1);
}

void PlaceCursor(const Edit& e) { MoveCursor(static_cast<uint8_t>(e.fieldColumn + e.pos - 1), e.row); }

void DrawField(const Edit& e) {
  PString<kScreenColumns> cells;
  for (uint8_t i = 1; i <= e.maxLength; ++i) AppendChar(cells, i <= Length(e) ? e.text[i] : ' ');
  WriteAt(e.fieldColumn, e.row, CurrentColor, cells);
}

void MoveTo(Edit& e, int16_t pos) {
  e.pos = pos;
  PlaceCursor(e);
  DrawField(e);
}

// The position after the text, or the last cell when the text fills the field.
int16_t EndPos(const Edit& e) { return Length(e) < e.maxLength ? Length(e) + 1 : e.maxLength; }

void RemoveAt(String255& s, uint8_t index) {
  for (uint8_t i = index; i < s.length; ++i) s[i] = s[i + 1];
  --s.length;
}

void InsertAt(String255& s, uint8_t index, uint8_t c) {
  for (uint8_t i = s.length; i >= index; --i) s.chars[i] = s.chars[i - 1];
  s[index] = c;
  ++s.length;
}

void DeleteAtCursor(Edit& e) {
  if (e.pos <= Length(e)) RemoveAt(e.text, static_cast<uint8_t>(e.pos));
  DrawField(e);
}

void InsertTyped(Edit& e, uint8_t c) {
  if (LineEditor.InsertMode && Length(e) >= e.maxLength) return;  // a full field refuses, not even a repaint
  if (LineEditor.InsertMode) {
    InsertAt(e.text, static_cast<uint8_t>(e.pos), c);
  } else {
    if (e.pos > Length(e)) ++e.text.length;
    e.text[static_cast<uint8_t>(e.pos)] = c;
  }
  if (e.pos < e.maxLength) ++e.pos;
  PlaceCursor(e);
  DrawField(e);
}

void Backspace(Edit& e) {
  if (e.pos <= 1) return;
  --e.pos;
  PlaceCursor(e);
  DeleteAtCursor(e);
}

void HandlePlain(Edit& e, uint8_t key) {
  switch (key) {
    case keys::kBackspace: Backspace(e); break;
    case keys::kEsc: Assign(e.text, e.saved); break;  // the field keeps showing the changed text
    case keys::kEnter: break;
    default:
      if (IsEditable(key)) InsertTyped(e, key);
      break;
  }
}

void HandleExtended(Edit& e, uint8_t scan) {
  switch (scan) {
    case keys::kLeft:
      if (e.pos > 1) MoveTo(e, static_cast<int16_t>(e.pos - 1));
      break;
    case keys::kRight:
      if (e.pos < e.maxLength && e.pos <= Length(e)) MoveTo(e, static_cast<int16_t>(e.pos + 1));
      break;
    case keys::kDel: DeleteAtCursor(e); break;
    case keys::kHome: MoveTo(e, 1); break;
    case keys::kEnd: MoveTo(e, EndPos(e)); break;
    case keys::kIns: LineEditor.InsertMode = !LineEditor.InsertMode; break;
    default: break;
  }
}

// The first typed character replaces the whole initial text.
void ClearOnFirstTyped(Edit& e, KeyCode key) {
  bool typed = e.firstKey && !key.ExtendedKey && IsEditable(key.Code);
  e.firstKey = false;
  if (!typed) return;
  e.text.length = 0;
  MoveTo(e, 1);
}

// A field that would not fit on its row is cut at column 80; it has at least one cell.
uint8_t FieldLength(uint8_t column, uint8_t maxLength) {
  uint8_t room = column <= kScreenColumns ? static_cast<uint8_t>(kScreenColumns + 1 - column) : 1;
  if (maxLength > room) maxLength = room;
  return maxLength < 1 ? 1 : maxLength;
}

void StartEdit(Edit& e, uint8_t column, uint8_t row, Text initial, uint8_t maxLength) {
  Assign(e.saved, initial);
  CurrentColor = MakeAttr(15, 1);
  CursorOn();
  Assign(e.text, initial);
  e.maxLength = FieldLength(column, maxLength);
  if (e.text.length > e.maxLength) e.text.length = e.maxLength;
  MoveCursor(column, row);
  e.fieldColumn = CursorColumn();
  e.row = CursorRow();
  DrawField(e);
  e.pos = EndPos(e);
  PlaceCursor(e);
}

}  // namespace

EditedLine EditLine(uint8_t column, uint8_t row, Text initial, uint8_t maxLength) {
  Edit e;
  StartEdit(e, column, row, initial, maxLength);
  KeyCode key;
  do {
    key = ReadKeyCode();
    ClearOnFirstTyped(e, key);
    if (key.ExtendedKey) {
      HandleExtended(e, key.Code);
    } else {
      HandlePlain(e, key.Code);
    }
  } while (key.ExtendedKey || (key.Code != keys::kEnter && key.Code != keys::kEsc));
  CursorOff();
  CurrentColor = Colors.NormalColor;
  return EditedLine{e.text, key.Code == keys::kEnter};
}
