// The print run. Only the document's own line ends count as lines, and a page is broken only
// at a line start, so every page holds exactly PageLength - 12 text lines. No scan reads past
// the range: a link at its end is dropped with its digits and nothing after it is sent.
#include "print/print_run.h"

#include "document/document_block.h"
#include "document/text_walk.h"
#include "page/render.h"
#include "print/emit_char.h"
#include "print/prompts.h"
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

// While the output holds back what it could not take yet (a stalled printer, a pipe nobody
// reads, the spooler's command still running), the run makes its Esc test between the tries
// to flush or close again, as before each character. False when Esc cancelled the run; the
// command line is back.
bool AwaitOutput(ViewerState& state, EscTest& test, bool closing) {
  while (PrintOut.notReady) {
    if (EscTyped(test)) {
      DrawCommandLine(state);
      return false;
    }
    if (closing)
      CloseFile(PrintOut);
    else
      FlushFile(PrintOut);
  }
  return true;
}

// Takes the output's pending error; on the printer it is remembered for the run's end.
void NoteIoError(PrintJob& job) {
  if (TakeIoError(PrintOut) != 0 && !job.ToFile) job.PrinterFailed = true;
}

// Sends one character; false when a file export has to stop on its write error. The printer
// goes on after a failed character, which the run's end reports.
bool Send(ViewerState& state, PrintJob& job, uint8_t c) {
  if (!EmitChar(job, c)) return true;
  if (!job.ToFile) {
    job.PrinterFailed = true;
    return true;
  }
  ReportDiskFull(state);
  return false;
}

bool PageIsFull(const PrintJob& job) { return job.LinesOnPage == job.PageLength - kPageFurnitureLines && !job.MidLine; }

// Everything printed so far reaches the printer before the question. Completed: go on.
RunEnd ContinueAfterPage(ViewerState& state, PrintJob& job, EscTest& test) {
  FlushFile(PrintOut);
  if (!AwaitOutput(state, test, false)) return RunEnd::Cancelled;
  NoteIoError(job);
  if (!AskYesNo(state, "Continue with next page", TakeHeld(test))) return RunEnd::Stopped;
  ShowPrinting();
  return RunEnd::Completed;
}

// Ends the full page and starts the next. Completed: go on; else the user stopped at the
// pause or cancelled before it.
RunEnd BreakPage(ViewerState& state, PrintJob& job, EscTest& test) {
  if (!job.ToFile) WriteChar(PrintOut, kFormFeed);
  ++job.PageNumber;
  if (job.PauseEachPage) {
    RunEnd answer = ContinueAfterPage(state, job, test);
    if (answer != RunEnd::Completed) return answer;
  }
  if (!job.ToFile) PrintPageHeader(job);
  job.LinesOnPage = 0;
  return RunEnd::Completed;
}

// Passes over the link's stretch: the style codes right after its marker are sent, its
// digits are not. False when a file export has to stop.
bool SkipLink(ViewerState& state, PrintJob& job, TextWalk& walk, const TextItem& link) {
  for (TextPos i = link.pos + 1; i < link.stylesEnd; ++i)
    if (!Send(state, job, DocChar(state, i))) return false;
  walk.pos = link.stretchEnd;
  return true;
}

// Each step sends one character of the range; a link's stretch goes with the character after
// it, which is sent as it is (a second marker there is no link).
RunEnd SendRange(ViewerState& state, PrintJob& job, EscTest& test) {
  TextWalk walk = WalkText(state, job.RangeStart, job.RangeEnd);
  while (!AtEnd(walk)) {
    if (EscTyped(test)) {
      DrawCommandLine(state);
      return RunEnd::Cancelled;
    }
    if (!AwaitOutput(state, test, false)) return RunEnd::Cancelled;
    if (PageIsFull(job)) {
      RunEnd turn = BreakPage(state, job, test);
      if (turn != RunEnd::Completed) return turn;
    }
    TextItem item = PeekItem(walk);
    if (item.piece == TextPiece::Link) {
      if (!SkipLink(state, job, walk, item)) return RunEnd::Failed;
      if (AtEnd(walk)) break;
    }
    uint8_t c = NextByte(walk);
    if (!Send(state, job, c)) return RunEnd::Failed;
    job.MidLine = c != kCR;
    if (c == kCR) ++job.LinesOnPage;
  }
  return RunEnd::Completed;
}

void EndFill(const PrintJob& job) {
  for (uint16_t n = job.LinesOnPage; n < kEndFillLines; ++n) WriteLineEnd(PrintOut);
}

// Closes the output without keeping it; what the close leaves is dropped.
void DropOutput() {
  AbandonFile(PrintOut);
  TakeIoError(PrintOut);
}

// An export is complete only when its last bytes have reached the file and the file is in
// place. A failed export is not put in place: a file it would have replaced stays whole.
// A cancelled or stopped one keeps what was written; what a stalled pipe has not taken of it
// is dropped.
void FinishExport(ViewerState& state, RunEnd end, EscTest& test) {
  if (end == RunEnd::Completed) {
    FlushFile(PrintOut);
    if (!AwaitOutput(state, test, false)) end = RunEnd::Cancelled;
  }
  if (end == RunEnd::Completed && TakeIoError(PrintOut) != 0) {
    ReportDiskFull(state);
    end = RunEnd::Failed;
  }
  if (end == RunEnd::Failed || PrintOut.notReady) return DropOutput();
  CloseFile(PrintOut);
  if (!AwaitOutput(state, test, true)) return DropOutput();
  if (TakeIoError(PrintOut) != 0) ReportDiskFull(state);
}

// A cancelled run is not handed on (a spooler job is not submitted). Otherwise the end fill
// and the close (which hands a spooler its job) count as writes of the run, and a run with a
// failed write ends with the bell and "Printer error". Esc while the close waits for the
// printer or the spooler's command cancels the run there.
void FinishPrinting(ViewerState& state, PrintJob& job, RunEnd end, EscTest& test) {
  if (end == RunEnd::Cancelled) return DropOutput();
  if (end == RunEnd::Completed) EndFill(job);
  CloseFile(PrintOut);
  if (!AwaitOutput(state, test, true)) return DropOutput();
  NoteIoError(job);
  if (job.PrinterFailed) ReportPrinterError(state);
}

}  // namespace

void PrintPageHeader(const PrintJob& job) {
  WriteNumber(PrintOut, job.PageNumber, kHeaderNumberWidth);
  WriteChar(PrintOut, '.');
  WriteLineEnd(PrintOut);
  for (uint8_t n = 0; n < kHeaderBlankLines; ++n) WriteLineEnd(PrintOut);
}

void RunPrint(ViewerState& state, PrintJob& job) {
  job.LinesOnPage = 0;
  job.MidLine = false;
  job.PageNumber = 1;
  job.PrinterFailed = false;
  if (!job.ToFile) PrintPageHeader(job);
  EscTest test;
  RunEnd end = SendRange(state, job, test);
  if (job.ToFile)
    FinishExport(state, end, test);
  else
    FinishPrinting(state, job, end, test);
}
