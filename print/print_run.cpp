// The print run. Only the document's own line ends count as lines, and a page is broken only
// at a line start, so every page holds exactly PageLength - 12 text lines. No scan reads past
// the range: a link at its end is dropped with its digits and nothing after it is sent.
#include "print/print_run.h"

#include "document/document_block.h"
#include "document/text_walk.h"
#include "page/render.h"
#include "print/emit_char.h"
#include "print/print_document.h"
#include "screen/console.h"
#include "screen/text_file.h"

namespace {

constexpr uint8_t kPageFurnitureLines = 12;  // page length less the text lines of a page
constexpr uint16_t kEndFillLines = 60;       // text lines of the last page after the end fill
constexpr uint8_t kHeaderNumberWidth = 73;
constexpr uint8_t kHeaderBlankLines = 5;
constexpr uint8_t kFormFeed = 12;

enum class RunEnd : uint8_t { Completed, Cancelled, Stopped, Failed };

// The run's test for Esc, made before each character: a key typed meanwhile is consumed,
// and Esc cancels. An extended key counts for two tests, as the keyboard BIOS's two halves
// of it always have: its 0 is thrown away at the first and its scan code judged at the next
// as a character (so Alt-], scan code 1Bh, cancels one character later). A half still held
// when the run ends is lost with the other keys of the run.
struct EscTest {
  uint8_t heldScan = 0;
  bool held = false;
};

bool EscTyped(EscTest& test) {
  if (test.held) {
    test.held = false;
    return test.heldScan == keys::kEsc;
  }
  if (!KeyWaiting()) return false;
  KeyCode key = ReadKeyCode();
  if (!key.ExtendedKey) return key.Code == keys::kEsc;
  test.heldScan = key.Code;
  test.held = true;
  return false;
}

// The held half of an extended key, handed to the pause's question as the key it reads
// first; 0 (which no question accepts) when none is held.
uint8_t TakeHeld(EscTest& test) {
  if (!test.held) return 0;
  test.held = false;
  return test.heldScan;
}

void ReportDiskFull(ViewerState& state) {
  SoundBell();
  ShowMessage(state, "Out of disk space");
}

void ReportPrinterError(ViewerState& state) {
  SoundBell();
  ShowMessage(state, "Printer error");
}

// Takes the output's pending error; on the printer it is remembered for the run's end.
void NoteIoError(ViewerState& state) {
  if (TakeIoError(PrintOut) != 0 && !Print.ToFile) state.PrinterFailed = 1;
}

// Sends one character; false when a file export has to stop on its write error. The printer
// goes on after a failed character, which the run's end reports.
bool Send(ViewerState& state, uint8_t c) {
  EmitChar(c);
  if (!Block().PrintError) return true;
  if (!Print.ToFile) {
    state.PrinterFailed = 1;
    return true;
  }
  ReportDiskFull(state);
  return false;
}

bool PageIsFull(ViewerState& state) {
  return state.LinesOnPage == state.PageLength - kPageFurnitureLines && !state.MidLine;
}

// Everything printed so far reaches the printer before the question.
bool ContinueAfterPage(ViewerState& state, EscTest& test) {
  FlushFile(PrintOut);
  NoteIoError(state);
  if (!AskYesNo(state, "Continue with next page", TakeHeld(test))) return false;
  ShowPrinting();
  return true;
}

// Ends the full page and starts the next; false when the user stops at the pause.
bool BreakPage(ViewerState& state, bool pauseEachPage, EscTest& test) {
  if (!Print.ToFile) WriteChar(PrintOut, kFormFeed);
  ++state.PageNumber;
  if (pauseEachPage && !ContinueAfterPage(state, test)) return false;
  if (!Print.ToFile) PrintPageHeader(state);
  state.LinesOnPage = 0;
  return true;
}

// Passes over the link's stretch: the style codes right after its marker are sent, its
// digits are not. False when a file export has to stop.
bool SkipLink(ViewerState& state, TextWalk& walk, const TextItem& link) {
  for (TextPos i = link.pos + 1; i < link.stylesEnd; ++i)
    if (!Send(state, DocChar(state, i))) return false;
  walk.pos = link.stretchEnd;
  return true;
}

// Each step sends one character of the range; a link's stretch goes with the character after
// it, which is sent as it is (a second marker there is no link).
RunEnd SendRange(ViewerState& state, const PrintRange& range) {
  TextWalk walk = WalkText(state, range.start, range.end);
  EscTest test;
  while (!AtEnd(walk)) {
    if (EscTyped(test)) {
      DrawCommandLine(state);
      return RunEnd::Cancelled;
    }
    if (PageIsFull(state) && !BreakPage(state, range.pauseEachPage, test)) return RunEnd::Stopped;
    TextItem item = PeekItem(walk);
    if (item.piece == TextPiece::Link) {
      if (!SkipLink(state, walk, item)) return RunEnd::Failed;
      if (AtEnd(walk)) break;
    }
    uint8_t c = NextByte(walk);
    if (!Send(state, c)) return RunEnd::Failed;
    state.MidLine = c != kCR;
    if (c == kCR) ++state.LinesOnPage;
  }
  return RunEnd::Completed;
}

void EndFill(ViewerState& state) {
  for (uint16_t n = state.LinesOnPage; n < kEndFillLines; ++n) WriteLineEnd(PrintOut);
}

// Closes the output without keeping it; what the close leaves is dropped.
void DropOutput() {
  AbandonFile(PrintOut);
  TakeIoError(PrintOut);
}

// An export is complete only when its last bytes have reached the file and the file is in
// place. A failed export is not put in place: a file it would have replaced stays whole.
// A cancelled or stopped one keeps what was written.
void FinishExport(ViewerState& state, RunEnd end) {
  if (end == RunEnd::Completed) {
    FlushFile(PrintOut);
    if (TakeIoError(PrintOut) != 0) {
      ReportDiskFull(state);
      end = RunEnd::Failed;
    }
  }
  if (end == RunEnd::Failed) return DropOutput();
  CloseFile(PrintOut);
  if (TakeIoError(PrintOut) != 0) ReportDiskFull(state);
}

// A cancelled run is not handed on (a spooler job is not submitted). Otherwise the end fill
// and the close (which hands a spooler its job) count as writes of the run, and a run with a
// failed write ends with the bell and "Printer error".
void FinishPrinting(ViewerState& state, RunEnd end) {
  if (end == RunEnd::Cancelled) return DropOutput();
  if (end == RunEnd::Completed) EndFill(state);
  CloseFile(PrintOut);
  NoteIoError(state);
  if (state.PrinterFailed) ReportPrinterError(state);
}

}  // namespace

void SoundBell() { WriteChar(ConsoleOut, 7); }

void PrintPageHeader(ViewerState& state) {
  WriteNumber(PrintOut, state.PageNumber, kHeaderNumberWidth);
  WriteChar(PrintOut, '.');
  WriteLineEnd(PrintOut);
  for (uint8_t n = 0; n < kHeaderBlankLines; ++n) WriteLineEnd(PrintOut);
}

void RunPrint(ViewerState& state, const PrintRange& range) {
  state.LinesOnPage = 0;
  state.MidLine = false;
  state.PageNumber = 1;
  state.PrinterFailed = 0;
  if (!Print.ToFile) PrintPageHeader(state);
  RunEnd end = SendRange(state, range);
  if (Print.ToFile)
    FinishExport(state, end);
  else
    FinishPrinting(state, end);
}
