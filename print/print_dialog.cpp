// The P command's dialog on row 25: destination, range, then the file name or the page
// length, pause and printer codes; it builds the job, opens PrintOut and hands both to the run.
// Its prompts are print/prompts.h.
#include "document/document_block.h"
#include "machine/pc_interface.h"
#include "page/render.h"
#include "print/emit_char.h"
#include "print/print_document.h"
#include "print/print_run.h"
#include "print/prompts.h"
#include "screen/adapter.h"
#include "screen/console.h"
#include "screen/line_editor.h"
#include "screen/numbers.h"
#include "screen/text_file.h"

namespace {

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

// False when the command ends with Esc.
bool AskDestination(ViewerState& state, PrintJob& job) {
  if (!Block().FileAllowed) return true;
  ShowPrompt("Send to <P>rinter or <F>ile ? ");
  uint8_t c = ReadChoice(Text(kDestinationAnswers, sizeof kDestinationAnswers));
  if (c == keys::kEsc) return false;
  job.ToFile = c == 'F';
  DrawCommandLine(state);
  return true;
}

// The lines on the screen: from the line on row 2 to the end of the line on row 24, or to
// the end of the text when the document ends on the screen.
void ScreenRange(const ViewerState& state, PrintJob& job) {
  job.RangeStart = state.LineStart[TopLine(state)];
  job.RangeEnd = state.BottomLine < state.LineCount ? state.LineStart[state.BottomLine + 1] - 1 : state.TextEnd;
}

bool AskRange(ViewerState& state, PrintJob& job) {
  ShowPrompt("<S>creen only or <W>hole manuscript ? ");
  uint8_t c = ReadChoice(Text(kRangeAnswers, sizeof kRangeAnswers));
  if (c == keys::kEsc) return false;
  job.ScreenOnly = c == 'S';
  if (job.ScreenOnly) ScreenRange(state, job);
  DrawCommandLine(state);
  return true;
}

void ShowNotReady(ViewerState& state) {
  SoundBell();
  ShowMessage(state, "   PRINTER NOT READY   ");
}

// The text of a field of the dialog; false when it was left with Esc. Like the Find prompt,
// the field opens or shuts Repeat's gate.
bool EditField(ViewerState& state, uint8_t column, Text initial, uint8_t length, PString<kSearchTextCapacity>& text) {
  EditedLine edited = EditLine(column, kCommandRow, initial, length);
  Assign(text, edited.text);
  state.EditAccepted = edited.accepted;
  return edited.accepted;
}

// Opens the export file the user names and confirms; false when the command ends.
bool OpenExportFile(ViewerState& state, PrintJob& job) {
  job.StyleToFile = AskYesNo(state, "Send special style characters to file");
  ShowPrompt("Send to file: ");
  PString<kSearchTextCapacity> name;
  if (!EditField(state, kFileFieldColumn, "OUTFILE", kFileFieldLength, name)) return false;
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
    if (!EditField(state, kPageFieldColumn, offer, kPageFieldLength, text)) return false;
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
bool OpenPrinter(ViewerState& state, PrintJob& job) {
  if (!job.ScreenOnly) {
    if (!AskPageLength(state)) return false;
    DrawCommandLine(state);
    job.PauseEachPage = AskYesNo(state, "Pause after each page");
  }
  job.EpsonCodes = AskYesNo(state, "Send standard Epson printer codes");
  ShowPrinting();
  BindPrinter(PrintOut);
  OpenForWrite(PrintOut);  // not tested: the status was, and write failures are not reported
  WriteString(PrintOut, Text(kPageLengthCommand, sizeof kPageLengthCommand));
  WriteChar(PrintOut, state.PageLength);
  return true;
}

// The job of the P command being carried out, or of the last one.
PrintJob gJob;

}  // namespace

void PrintDocument(ViewerState& state) {
  PrintJob& job = gJob;
  job = PrintJob{};
  job.RangeStart = state.FirstTextPos;
  job.RangeEnd = state.TextEnd;
  if (!AskDestination(state, job) || !AskRange(state, job)) return;
  if (!job.ToFile && !PrinterReady()) {
    ShowNotReady(state);
    return;
  }
  bool opened = job.ToFile ? OpenExportFile(state, job) : OpenPrinter(state, job);
  job.PageLength = state.PageLength;
  if (opened) RunPrint(state, job);
}

const PrintJob& LastPrintJob() { return gJob; }

bool PrinterReady() {
  RegisterBlock r;
  r.ax = MakeWord(kPrinterStatusFunction, 0);
  r.dx = 0;  // the first printer port, LPT1
  CallInterrupt(kPrinterBios, r);
  return (HighByte(r.ax) & kReadyMask) == kReadyBits;
}
