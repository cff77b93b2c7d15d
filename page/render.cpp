// Page rendering. CurrentColor carries an open style run from one body row into the next;
// every page starts row 2 in NormalColor. No write goes past column 80 of its row.
#include "page/render.h"

#include "document/text_walk.h"
#include "screen/adapter.h"
#include "screen/colors.h"
#include "screen/console.h"
#include "screen/numbers.h"
#include "screen/text_file.h"

namespace {

constexpr uint8_t kPositionColumn = 76;
constexpr uint8_t kPositionWidth = 4;
// A text of more than 9977 lines has page numbers of five digits: they end in column 79 as
// the four of the block's texts do, and take column 75 before them; the command line's
// tail then stands one column further left, so that a blank still parts it from the number.
constexpr uint16_t kFourDigitLines = 9999 - (kBodyRows - 1);
constexpr uint8_t kTailColumn = 65;  // the blank after "Hm/End,"

bool FiveDigitNumbers(const ViewerState& state) { return state.LineCount > kFourDigitLines; }

// Gathers the cells of one row into runs of one attribute, so that each run is one WriteAt.
struct RowWriter {
  explicit RowWriter(uint8_t r) : row(r) {}
  uint8_t row;
  uint8_t startColumn = 1;
  uint8_t attribute = 0;
  PString<kScreenColumns> run;

  void Flush() {
    if (run.length > 0) WriteAt(startColumn, row, attribute, run);
    run.length = 0;
  }
  // Puts count copies of c from the column on; cells outside columns 1 to 80 are dropped.
  void Put(uint16_t column, uint8_t attr, uint8_t c, uint16_t count = 1) {
    if (run.length == 0 || attr != attribute || startColumn + run.length != column) {
      Flush();
      startColumn = static_cast<uint8_t>(column);
      attribute = attr;
    }
    uint16_t room = column >= 1 && column <= kScreenColumns ? kScreenColumns + 1 - column : 0;
    if (count > room) count = room;
    uint8_t* to = &run.chars[run.length];
    run.length = static_cast<uint8_t>(run.length + count);
    while (count-- > 0) *to++ = c;
  }
};

// One row being drawn: where the next cell goes. Lives for the drawing of the row only.
struct RowDraw {
  explicit RowDraw(uint8_t row) : out(row) {}
  RowWriter out;
  uint16_t DrawColumn = 1;  // next screen column, 1 to 81+
};

uint8_t StyleColor(uint8_t code) { return IsStyleOn(code) ? Colors.HighlightColor : Colors.NormalColor; }

static_assert(kRowColumns == kScreenColumns, "a row of the text is a row of the screen");

uint8_t Margin() {
  uint8_t margin = Block().LeftMargin;
  return margin < kScreenColumns ? margin : kScreenColumns;
}

// Draws the line from its start to its line end, or to the row's end: a line too wide for the
// row does not show the rest.
void DrawLineText(const ViewerState& state, RowDraw& draw, TextPos DrawPos) {
  TextWalk walk = WalkText(state, DrawPos);
  for (TextItem item = NextItem(walk);
       item.piece != TextPiece::End && item.piece != TextPiece::LineEnd && draw.DrawColumn <= kScreenColumns;
       item = NextItem(walk)) {
    uint8_t width = PieceColumns(item.piece);
    switch (item.piece) {
      case TextPiece::Tab: draw.out.Put(draw.DrawColumn, CurrentColor, ' ', width); break;
      case TextPiece::Style: CurrentColor = StyleColor(item.code); break;
      case TextPiece::Link: break;  // the marker and its target digits are hidden
      default: draw.out.Put(draw.DrawColumn, CurrentColor, item.code);
    }
    draw.DrawColumn = static_cast<uint16_t>(draw.DrawColumn + width);
  }
}

}  // namespace

void DrawTitleBar(const ViewerState& state) {
  RowDraw draw(kTitleRow);
  for (TextPos i = 2; i + 2 <= state.FirstTextPos && draw.DrawColumn <= kScreenColumns; ++i) {
    uint8_t c = DocChar(state, i);
    uint8_t width = TitleColumns(c);
    draw.out.Put(draw.DrawColumn, Colors.StatusColor, c == kTab ? ' ' : c, width);
    draw.DrawColumn = static_cast<uint16_t>(draw.DrawColumn + width);
  }
  draw.out.Put(draw.DrawColumn, Colors.StatusColor, ' ', kScreenColumns);
  draw.out.Put(kScreenColumns, Colors.StatusColor, ' ');
  draw.out.Flush();
}

void DrawRow(const ViewerState& state, uint8_t row, uint16_t line) {
  RowDraw draw(row);
  if (row == kFirstBodyRow) CurrentColor = Colors.NormalColor;
  if (line < 1 || line > state.LineCount) {
    draw.out.Put(1, CurrentColor, ' ', kScreenColumns);
  } else {
    draw.out.Put(1, CurrentColor, ' ', Margin());
    draw.DrawColumn = static_cast<uint16_t>(1 + Margin());
    DrawLineText(state, draw, state.LineStart[line]);
    draw.out.Put(draw.DrawColumn, CurrentColor, ' ', kScreenColumns);
  }
  draw.out.Flush();
}

void RedrawPage(const ViewerState& state) {
  uint16_t line = TopLine(state);
  for (uint8_t row = kFirstBodyRow; row <= kLastBodyRow; ++row, ++line) DrawRow(state, row, line);
}

uint16_t TopLine(const ViewerState& state) { return TopLineEndingAt(state.BottomLine); }

uint16_t TopLineEndingAt(uint16_t bottom) {
  return bottom > kBodyRows ? static_cast<uint16_t>(bottom - (kBodyRows - 1)) : 1;
}

uint16_t TopLineShowing(uint16_t line, uint8_t row) {
  uint16_t above = static_cast<uint16_t>(row - kFirstBodyRow);
  return line > above ? static_cast<uint16_t>(line - above) : 1;
}

void ShowPageFrom(ViewerState& state, uint16_t top) {
  state.BottomLine = static_cast<uint16_t>(top + kBodyRows - 1);
  RedrawPage(state);
}

void ScrollBody(uint8_t direction) { ScrollScreenRows(kFirstBodyRow, kLastBodyRow, direction == 0); }

// 18h and 19h are code page 437's arrows up and down.
void DrawCommandLine(ViewerState& state) {
  WriteAt(1, kCommandRow, Colors.StatusColor,
          "                 <F>ind, <R>epeat, F1: Help, \x18/\x19,PgUp/Dn,Hm/End, Esc: quit L:  ");
  if (FiveDigitNumbers(state)) WriteAt(kTailColumn, kCommandRow, Colors.StatusColor, "Esc: quit ");
  if (Block().PrintAllowed || Block().FileAllowed) WriteAt(9, kCommandRow, Colors.StatusColor, "<P>rint, ");
}

// The number and the blank after it are one write; the cursor is left after the number,
// where console output would have left it, for what the console writes next (a Ctrl-Break's
// "^C").
void ShowPosition(ViewerState& state) {
  uint8_t attribute = Colors.StatusColor;
  WriteAt(1, kCommandRow, attribute, state.BottomLine >= state.LineCount ? Text(" End   ") : Text(" More.."));
  bool wide = FiveDigitNumbers(state);
  uint8_t column = wide ? kPositionColumn - 1 : kPositionColumn;
  String255 field;
  FormatNumber(state.BottomLine, wide ? kPositionWidth + 1 : kPositionWidth, field);
  AppendChar(field, ' ');
  WriteAt(column, kCommandRow, attribute, field);
  MoveCursor(static_cast<uint8_t>(column + field.length - 1), kCommandRow);
}

void ShowMessage(ViewerState& state, Text message) {
  String255 text;
  Assign(text, message);
  AppendChar(text, ' ');
  WriteAt(1, kCommandRow, MakeAttr(0, 15), text);
  PauseMs(kMessageMs);
  DrawCommandLine(state);
}
