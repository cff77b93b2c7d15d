// The prompts of the P command on row 25, shared by its dialog and its run's pause:
// written in yellow on blue over the command line, changing only the cells of their text.
#include "print/prompts.h"

#include "page/render.h"
#include "screen/adapter.h"
#include "screen/console.h"
#include "screen/numbers.h"
#include "screen/text_file.h"

namespace {

constexpr uint8_t kPromptRow = kCommandRow;

uint8_t PromptAttr() { return MakeAttr(14, 1); }

bool Contains(Text set, uint8_t c) {
  for (uint8_t i = 0; i < set.length; ++i)
    if (set.chars[i] == c) return true;
  return false;
}

}  // namespace

void ShowPrompt(Text text) { WriteAt(1, kPromptRow, PromptAttr(), text); }

uint8_t ReadChoice(Text accepted, uint8_t typed) {
  for (uint8_t c = UpperChar(typed);; c = UpperChar(ReadKeyCode().Code))
    if (Contains(accepted, c)) return c;
}

bool AskYesNo(ViewerState& state, Text question, uint8_t typed) {
  String255 text;
  Assign(text, question);
  AppendText(text, " ? (Y/N) ");
  ShowPrompt(text);
  bool yes = ReadChoice("YN", typed) == 'Y';
  DrawCommandLine(state);
  return yes;
}

void ShowPrinting() { ShowPrompt("  PRINTING (press Esc to cancel)  "); }

void SoundBell() { WriteChar(ConsoleOut, 7); }
