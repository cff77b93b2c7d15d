// The screen on the user's terminal: taking it at the first presentation, presenting the
// emulated screen memory, the title bar's text as the terminal's title, the writes, and
// leaving the screen as it was found.
#include <algorithm>
#include <csignal>
#include <string>

#include "host/pc/emulated_pc.h"
#include "host/terminal/live/terminal_host_internal.h"
#include "host/terminal/term/frame_pieces.h"
#include "host/terminal/term/screen_window.h"
#include "host/terminal/term/terminal_title.h"

namespace terminal {
namespace {

constexpr int kFinalWriteMs = 500;  // a way out waits this long for a terminal that takes nothing

// Appends the bytes that take the screen; they go out with the first frame, in one write.
void EnterScreen(std::string& out) {
  if (gHost.entered) return;
  out += gHost.caps.smcup + gHost.caps.smkx + gHost.caps.metaOn;
  ResetTerminalState(gHost.term, gHost.rows, gHost.columns);
  gHost.entered = true;
  KeepLastWords();
}

// Where the user's cursor goes on a terminal without an alternate screen, whose screen keeps
// the final picture: at the emulated cursor, or on the line below it for a closing text.
std::string CursorForTheUser(bool lineBelow) {
  const pc::Machine& m = pc::TheMachine();
  int row = gHost.window.top + std::max(m.cursorRow - gHost.window.firstRow, 0);
  int column = gHost.window.left + m.cursorColumn;
  if (!gHost.caps.smcup.empty() || row >= gHost.rows || column >= gHost.columns) return {};
  if (!lineBelow) return Param(gHost.caps.cup, row, column);
  return Param(gHost.caps.cup, row, 0) + (gHost.caps.ind.empty() ? std::string("\n") : gHost.caps.ind);
}

// The title bar's text as the terminal's title while the terminal shows rows 2 to 25; the
// title as it was once the title bar is shown again.
void UpdateTitle(std::string& out) {
  if (!gHost.window.fits || gHost.window.firstRow == 0) {
    bool given = gHost.titleShown;
    if (given) out += RestoreTitle(gHost.caps);
    gHost.titleShown = false;
    if (given) KeepLastWords();
    return;
  }
  if (gHost.titleShown && pc::TheMachine().rows.origin[0] == 0) return;  // the title bar is as it was
  std::string text = TitleBarText(pc::TheMachine(), gHost.options.utf8);
  if (!gHost.titleShown) out += SaveTitle(gHost.caps);
  if (!gHost.titleShown || text != gHost.title) out += SetTitle(gHost.caps, text);
  bool taken = !gHost.titleShown;
  gHost.titleShown = true;
  gHost.title = text;
  if (taken) KeepLastWords();
}

}  // namespace

// Leaves the screen as it was found: attributes, scroll region, cursor, keypad mode, the
// meta key's setting, alternate screen, terminal modes.
void LeaveScreen(bool lineBelow) {
  bool flowing = true;
  if (gHost.entered) {
    std::string out;
    if (gHost.titleShown) out += RestoreTitle(gHost.caps);
    gHost.titleShown = false;
    AppendModeReset(gHost.caps, gHost.term, out);
    out += CursorForTheUser(lineBelow);
    out += gHost.caps.rmkx + gHost.caps.metaRestore + gHost.caps.rmcup;
    gHost.entered = false;
    KeepLastWords();
    flowing = WriteFinal(out);
  }
  RestoreModes(gHost.session, flowing);  // no wait for output that does not flow
}

void WriteOut(const std::string& bytes) {
  size_t done = 0;
  for (;;) {
    switch (WriteToTerminal(gHost.session, bytes, done, -1)) {
      case WriteResult::Done: DeferredSignalsBack(); return;
      case WriteResult::Gone: EndOnSignal(SIGHUP);
      case WriteResult::Signal: TakeSignalsWhileWriting(); break;
      case WriteResult::TimedOut: break;
    }
  }
}

// A terminal that takes nothing gets a bounded wait, then what it has not taken is dropped
// for the words that restore it, and then the program goes on.
bool WriteFinal(const std::string& bytes) {
  size_t done = 0;
  for (int attempt = 0; attempt < 2; ++attempt) {
    uint64_t deadline = MonotonicMs() + kFinalWriteMs;
    for (uint64_t now = MonotonicMs(); now < deadline; now = MonotonicMs()) {
      WriteResult r = WriteToTerminal(gHost.session, bytes, done, static_cast<int>(deadline - now));
      if (r == WriteResult::Done) return true;
      if (r == WriteResult::Gone) return false;
      if (r == WriteResult::Signal) TakeSignals();  // the program is on its way out already
    }
    DiscardPendingOutput(gHost.session);
    done = 0;
  }
  return false;
}

void ReadSize() {
  int rows, columns;
  if (TerminalSize(gHost.session, rows, columns)) {
    gHost.rows = rows;
    gHost.columns = columns;
  } else if (gHost.caps.screenLines > 0 && gHost.caps.screenColumns > 0) {
    gHost.rows = gHost.caps.screenLines;
    gHost.columns = gHost.caps.screenColumns;
  }
  KeepLastWords();
}

void ForgetShownScreen() {
  if (gHost.entered) ResetTerminalState(gHost.term, gHost.rows, gHost.columns);
}

// The bytes go into the host's spare string, so that a frame costs no allocation; a
// presentation within this one (while its output waits) makes its own.
void PresentNow(bool inPieces) {
  std::string out = std::move(gHost.frameSpare);
  out.clear();
  EnterScreen(out);
  pc::Machine& m = pc::TheMachine();
  gHost.window = WindowFor(gHost.rows, gHost.columns);
  bool fits = gHost.window.fits;
  // Only the rows that the machine marks as changed are converted and compared again.
  if (fits)
    UpdateFrame(m, gHost.options, gHost.rows, gHost.columns, gHost.frame, gHost.window.firstRow);
  else
    BuildNoticeFrame(gHost.rows, gHost.columns, gHost.frame);
  UpdateTitle(out);
  pc::ScrollHint hints[pc::kMaxScrollHints];
  int count = m.hintsOverflowed || !fits
                  ? 0
                  : HintsOnTerminal(m.hints, m.hintCount, gHost.window.firstRow, hints, gHost.window.top);
  bool whole = true;
  if (inPieces && gHost.lineBitsPerSecond > 0) {
    whole = PresentPiece(gHost.caps, gHost.options, gHost.frame, hints, count, LineBytes(kWholeMs), LineBytes(kPieceMs),
                         gHost.pieceRow, gHost.term, out);
  } else {
    Present(gHost.caps, gHost.options, gHost.frame, hints, count, gHost.term, out);
    gHost.pieceRow = 0;
  }
  gHost.framePending = !whole;
  pc::StartPresentation(m);
  gHost.presented = true;
  gHost.lastPresentMs = MonotonicMs();
  if (!out.empty()) {
    WriteOut(out);
    PaceFrame(out.size());
  }
  gHost.frameSpare = std::move(out);
}

}  // namespace terminal
