// The P command's dialog on row 25: destination, range, then the file name or the page
// length, pause and printer codes; it opens PrintOut and hands over to the run. Prompts are
// written in yellow on blue over the command line, changing only the cells of their text.
#include "document/document_block.h"
#include "page/render.h"
#include "print/emit_char.h"
#include "print/print_document.h"
#include "print/print_run.h"
#include "screen/adapter.h"
#include "screen/console.h"
#include "screen/line_editor.h"
#include "screen/numbers.h"
#include "screen/pc_interface.h"
#include "screen/text_file.h"

namespace {

constexpr uint8_t kPromptRow = kCommandRow;
constexpr uint8_t kPageLengthCommand[] = {27, 'C'};  // ESC C n: the printer's page length
constexpr uint8_t kDestinationAnswers[] = {'P', 'F', keys::kEsc};
constexpr uint8_t kRangeAnswers[] = {'S', 'W', keys::kEsc};

// The file-name field: columns 15 to 42.
constexpr uint8_t kFileFieldColumn = 15;
constexpr uint8_t kFileFieldLength = kSearchTextCapacity;
// The page-length field: columns 24 to 28.
constexpr uint8_t kPageFieldColumn = 24;
constexpr uint8_t kPageFieldLength = 5;
constexpr int32_t kShortestPage = 13;  // one text line under the 12 lines of page furniture
constexpr int32_t kLongestPage = 199;
constexpr uint8_t kDefaultPageLength = 66;

// Printer BIOS: function 2 reads the status of port DX; ready is not busy and selected,
// with neither out of paper nor an I/O error.
constexpr uint8_t kPrinterStatusFunction = 2;
constexpr uint8_t kReadyMask = 0xB8;
constexpr uint8_t kReadyBits = 0x90;

uint8_t PromptAttr() { return MakeAttr(14, 1); }

void ShowPrompt(Text text) { WriteAt(1, kPromptRow, PromptAttr(), text); }

bool Contains(Text set, uint8_t c) {
  for (uint8_t i = 0; i < set.length; ++i)
    if (set.chars[i] == c) return true;
  return false;
}

// Reads keys until one of the accepted (upper-case) characters; lower case counts, and the
// scan code of an extended key is judged like a character (Down counts as P). `typed` is a
// code already read, judged first; 0, which no question accepts, for none.
uint8_t ReadChoice(Text accepted, uint8_t typed = 0) {
  for (uint8_t c = UpperChar(typed);; c = UpperChar(ReadKeyCode().Code))
    if (Contains(accepted, c)) return c;
}

// False when the command ends with Esc.
bool AskDestination(ViewerState& state) {
  Print.ToFile = false;
  if (!Block().FileAllowed) return true;
  ShowPrompt("Send to <P>rinter or <F>ile ? ");
  uint8_t c = ReadChoice(Text(kDestinationAnswers, sizeof kDestinationAnswers));
  if (c == keys::kEsc) return false;
  Print.ToFile = c == 'F';
  DrawCommandLine(state);
  return true;
}

// The lines on the screen: from the line on row 2 to the end of the line on row 24, or to
// the end of the text when the document ends on the screen.
void ScreenRange(const ViewerState& state, PrintRange& range) {
  range.start = state.LineStart[TopLine(state)];
  range.end = state.BottomLine < state.LineCount ? state.LineStart[state.BottomLine + 1] - 1 : state.TextEnd;
}

bool AskRange(ViewerState& state, PrintRange& range) {
  ShowPrompt("<S>creen only or <W>hole manuscript ? ");
  uint8_t c = ReadChoice(Text(kRangeAnswers, sizeof kRangeAnswers));
  if (c == keys::kEsc) return false;
  Block().ScreenOnly = c == 'S';
  if (Block().ScreenOnly) ScreenRange(state, range);
  DrawCommandLine(state);
  return true;
}

void ShowNotReady(ViewerState& state) {
  SoundBell();
  ShowMessage(state, "   PRINTER NOT READY   ");
}

// The text of a field of the dialog; false when it was left with Esc.
bool EditField(uint8_t column, Text initial, uint8_t length, PString<kSearchTextCapacity>& text) {
  Assign(text, EditLine(column, kPromptRow, initial, length, LineEditor.EditAccepted));
  return LineEditor.EditAccepted != 0;
}

// Opens the export file the user names and confirms; false when the command ends.
bool OpenExportFile(ViewerState& state) {
  Block().StyleToFile = AskYesNo(state, "Send special style characters to file");
  ShowPrompt("Send to file: ");
  PString<kSearchTextCapacity> name;
  if (!EditField(kFileFieldColumn, "OUTFILE", kFileFieldLength, name)) return false;
  DrawCommandLine(state);
  BindFile(PrintOut, name);
  // Whatever its permissions: a file that cannot be read is still not emptied unasked.
  if (FileExists(name) && !AskYesNo(state, "File already exists.  Overwrite")) return false;
  OpenForWrite(PrintOut);
  if (TakeIoError(PrintOut) != 0) {
    ShowMessage(state, "File not found");
    return false;
  }
  ShowPrompt("  SENDING TO FILE ");
  return true;
}

// Offers the page length until a number from 13 to 199 is entered: 66 again after text that
// is no number, the refused number after one out of range. False for Esc.
bool AskPageLength(ViewerState& state) {
  ShowPrompt("Printing page length:  ");
  String255 offer;
  FormatNumber(state.PageLength, 0, offer);
  for (;;) {
    PString<kSearchTextCapacity> text;
    if (!EditField(kPageFieldColumn, offer, kPageFieldLength, text)) return false;
    int16_t errorPos = 0;
    int32_t length = ParseNumber(text, errorPos);
    if (errorPos != 0) {
      FormatNumber(kDefaultPageLength, 0, offer);
    } else if (length >= kShortestPage && length <= kLongestPage) {
      state.PageLength = static_cast<uint8_t>(length);
      return true;
    } else {
      FormatNumber(length, 0, offer);
    }
  }
}

// Asks the printer options and opens the printer with its page-length command; false when
// the command ends.
bool OpenPrinter(ViewerState& state, PrintRange& range) {
  if (!Block().ScreenOnly) {
    if (!AskPageLength(state)) return false;
    DrawCommandLine(state);
    range.pauseEachPage = AskYesNo(state, "Pause after each page");
  }
  Block().EpsonCodes = AskYesNo(state, "Send standard Epson printer codes");
  ShowPrinting();
  BindPrinter(PrintOut);
  OpenForWrite(PrintOut);  // not tested: the status was, and write failures are not reported
  WriteString(PrintOut, Text(kPageLengthCommand, sizeof kPageLengthCommand));
  WriteChar(PrintOut, state.PageLength);
  return true;
}

}  // namespace

void PrintDocument(ViewerState& state) {
  PrintRange range{state.FirstTextPos, state.TextEnd, false};
  if (!AskDestination(state) || !AskRange(state, range)) return;
  if (!Print.ToFile && !PrinterReady()) {
    ShowNotReady(state);
    return;
  }
  bool opened = Print.ToFile ? OpenExportFile(state) : OpenPrinter(state, range);
  if (opened) RunPrint(state, range);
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

bool PrinterReady() {
  RegisterBlock r;
  r.ax = MakeWord(kPrinterStatusFunction, 0);
  r.dx = 0;  // the first printer port, LPT1
  CallInterrupt(kPrinterBios, r);
  return (HighByte(r.ax) & kReadyMask) == kReadyBits;
}
