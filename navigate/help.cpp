// The F1 help box over the page: a box with a shadow, the commands, a wait that swallows the
// closing key and everything typed ahead, then the same page drawn again. Rows 1 and 25 are
// not touched. The wait gives its time slice away between polls, so it costs no processor time.
#include "navigate/help.h"

#include "navigate/links.h"
#include "page/render.h"
#include "screen/adapter.h"
#include "screen/console.h"

namespace {

constexpr uint8_t kBoxLeft = 15, kBoxTop = 3, kBoxBottom = 22, kBoxWidth = 50;
constexpr uint8_t kShadowChar = 178;  // a shaded block

struct HelpColors {
  uint8_t box, heading;
};

void DrawBox(const HelpColors& colors) {
  String255 blanks = Replicate(' ', kBoxWidth);
  for (uint8_t row = kBoxTop; row <= kBoxBottom; ++row) WriteAt(kBoxLeft, row, colors.box, blanks);
  uint8_t shadow = MakeAttr(0, 7);
  uint8_t shade[1] = {kShadowChar};
  for (uint8_t row = kBoxTop + 1; row <= kBoxBottom; ++row) WriteAt(kBoxLeft - 1, row, shadow, Text(shade, 1));
  WriteAt(kBoxLeft - 1, kBoxBottom + 1, shadow, Replicate(kShadowChar, kBoxWidth));
}

void DrawPrintLine(const HelpColors& colors) {
  String255 line;
  Assign(line, "<P>rint : ");
  AppendText(line, "to send text to printer");
  if (Block().FileAllowed) AppendText(line, " OR file");
  WriteAt(20, 8, colors.box, line);
}

void DrawMoveLines(const HelpColors& colors) {
  if (HasMenuPicks()) {
    WriteAt(20, 14, colors.box, "Alt-0   : move to main menu");
    WriteAt(20, 16, colors.box, "Alt-1 .. Alt-9 : move directly to main");
    WriteAt(37, 17, colors.box, "menu picks");
  } else {
    WriteAt(20, 14, colors.box, "Home    : go to start of document");
    WriteAt(20, 16, colors.box, "End     : go to end of document");
  }
}

void DrawTexts(const HelpColors& colors) {
  WriteAt(36, 4, colors.heading, "- Help -");
  WriteAt(19, 5, colors.heading, "This program was created with Tavrin v4.4");
  WriteAt(22, 6, colors.heading, "Tavrin: self-contained document readers");
  DrawPrintLine(colors);
  WriteAt(20, 10, colors.box, "<F>ind  : find text within the document");
  WriteAt(20, 12, colors.box, "<R>epeat: repeat last find operation");
  DrawMoveLines(colors);
  WriteAt(19, 19, colors.box, "Colors: run program with parameter of 0..18");
  WriteAt(31, 20, colors.box, "for different colors");
  WriteAt(26, 22, colors.heading, "- Press any key to exit help -");
}

// Waits for a key, then drops it and all typed ahead.
void SwallowKeys() {
  while (!KeyWaiting()) ReleaseTimeSlice();
  while (KeyWaiting()) ReadKeyCode();
}

}  // namespace

void ShowHelp(ViewerState& state) {
  uint8_t background = IsColorScreen() ? 1 : 0;
  HelpColors colors{MakeAttr(15, background), MakeAttr(14, background)};
  DrawBox(colors);
  DrawTexts(colors);
  SwallowKeys();
  ShowPageFrom(state, TopLine(state));
}
