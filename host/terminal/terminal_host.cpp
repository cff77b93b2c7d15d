// The terminal host's control: when to present (lazily: before a wait for a key when none is
// waiting, before a pause, on polls at most about 30 times a second, at exit; on a line slower
// than 38400 bit/s not before the line has sent the frame before), how keys reach the
// keyboard buffer, and the ways out, which all leave the terminal as found.
#include "host/terminal/terminal_host.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "codepage/utf8.h"
#include "host/pc/emulated_pc.h"
#include "host/posix/arguments.h"
#include "host/posix/printer_output.h"
#include "host/terminal/capabilities.h"
#include "host/terminal/glyphs.h"
#include "host/terminal/key_decoder.h"
#include "host/terminal/presenter.h"
#include "host/terminal/reader_info.h"
#include "host/terminal/screen_window.h"
#include "host/terminal/session.h"
#include "host/terminal/terminal_host_internal.h"
#include "host/terminal/terminal_title.h"
#include "screen/host_services.h"

namespace terminal {
namespace {

constexpr int kPollPresentMs = 33;  // polls of the key-waiting test present at most ~30/s
// Past this many keys waiting, the terminal's input stays unread until the program has
// taken some: it waits in the terminal (or stops its sender), so no key is lost.
constexpr size_t kMaxQueuedKeys = 4096;
constexpr uint8_t kEscCharacter = 0x1B;
constexpr uint64_t kFreshInputUs = 1000;  // input read to its end this recently is taken as all there is
constexpr int kFinalWriteMs = 500;        // a way out waits this long for a terminal that takes nothing
constexpr unsigned kEndingSignals = kSignalTerm | kSignalHangUp | kSignalQuit | kSignalInterrupt;

struct Host {
  bool interactive = false;
  Session session;
  Capabilities caps;
  KeyDecoder decoder;
  PresentOptions options;
  TerminalState term;
  Frame frame;
  bool entered = false;    // the screen is taken: alternate screen, keypad mode
  bool presented = false;  // the emulated screen was shown at least once
  int rows = pc::kRows, columns = pc::kColumns;
  ScreenWindow window;      // the part of the emulated screen shown last
  bool titleShown = false;  // the terminal's title holds the title bar's text
  std::string title;
  std::string input;              // bytes read and not decoded yet
  std::deque<DecodedKey> queued;  // keys waiting for room in the keyboard buffer
  uint64_t lastByteMs = 0;
  uint64_t lastPresentMs = 0;
  uint64_t drainedUs = 0;        // when a read last took all the input there was, 0: not since
  int lineBitsPerSecond = 0;     // a slow line's speed, 0: the terminal takes bytes as fast as they come
  uint64_t lineFreeUs = 0;       // when a slow line will have sent the frames written so far
  unsigned deferredSignals = 0;  // came while the terminal took no output; handled after it
};

Host gHost;

void WriteOut(const std::string& bytes);
bool WriteFinal(const std::string& bytes);

// --- the terminal's screen ---

// Appends the bytes that take the screen; they go out with the first frame, in one write.
void EnterScreen(std::string& out) {
  if (gHost.entered) return;
  out += gHost.caps.smcup + gHost.caps.smkx;
  ResetTerminalState(gHost.term, gHost.rows, gHost.columns);
  gHost.entered = true;
}

// Where the user's cursor goes on a terminal without an alternate screen, whose screen keeps
// the final picture: at the emulated cursor, or on the line below it for a closing text.
std::string CursorForTheUser(bool lineBelow) {
  const pc::Machine& m = pc::TheMachine();
  int row = std::max(m.cursorRow - gHost.window.firstRow, 0);
  if (!gHost.caps.smcup.empty() || row >= gHost.rows || m.cursorColumn >= gHost.columns) return {};
  if (!lineBelow) return Param(gHost.caps.cup, row, m.cursorColumn);
  return Param(gHost.caps.cup, row, 0) + (gHost.caps.ind.empty() ? std::string("\n") : gHost.caps.ind);
}

// The title bar's text as the terminal's title while the terminal shows rows 2 to 25; the
// title as it was once the title bar is shown again.
void UpdateTitle(std::string& out) {
  if (!gHost.window.fits || gHost.window.firstRow == 0) {
    if (gHost.titleShown) out += RestoreTitle(gHost.caps);
    gHost.titleShown = false;
    return;
  }
  if (gHost.titleShown && pc::TheMachine().rows.origin[0] == 0) return;  // the title bar is as it was
  std::string text = TitleBarText(pc::TheMachine(), gHost.options.utf8);
  if (!gHost.titleShown) out += SaveTitle(gHost.caps);
  if (!gHost.titleShown || text != gHost.title) out += SetTitle(gHost.caps, text);
  gHost.titleShown = true;
  gHost.title = text;
}

// Leaves the screen as it was found: attributes, scroll region, cursor, keypad mode,
// alternate screen, terminal modes.
void LeaveScreen(bool lineBelow = false) {
  bool flowing = true;
  if (gHost.entered) {
    std::string out;
    if (gHost.titleShown) out += RestoreTitle(gHost.caps);
    gHost.titleShown = false;
    AppendModeReset(gHost.caps, gHost.term, out);
    out += CursorForTheUser(lineBelow);
    out += gHost.caps.rmkx + gHost.caps.rmcup;
    gHost.entered = false;
    flowing = WriteFinal(out);
  }
  RestoreModes(gHost.session, flowing);  // no wait for output that does not flow
}

// Ended from outside, the final picture stays where the terminal keeps it, with the cursor on
// the line below for the shell's words.
[[noreturn]] void EndOnSignal(int number) {
  CloseAllFiles();
  LeaveScreen(true);
  std::signal(number, SIG_DFL);
  std::raise(number);
  std::_Exit(128 + number);
}

[[noreturn]] void BreakProgram();

// A signal that came while the terminal took no output: the ways out act at once, the rest
// waits until the output is written.
void TakeSignalsWhileWriting() {
  unsigned bits = TakeSignals();
  gHost.deferredSignals |= bits & ~kEndingSignals;
  if (bits & kSignalTerm) EndOnSignal(SIGTERM);
  if (bits & kSignalHangUp) EndOnSignal(SIGHUP);
  if (bits & kSignalQuit) EndOnSignal(SIGQUIT);
  if (bits & kSignalInterrupt) BreakProgram();
}

void WriteOut(const std::string& bytes) {
  size_t done = 0;
  for (;;) {
    switch (WriteToTerminal(gHost.session, bytes, done, -1)) {
      case WriteResult::Done:
        PutBackSignals(gHost.deferredSignals);
        gHost.deferredSignals = 0;
        return;
      case WriteResult::Gone: EndOnSignal(SIGHUP);
      case WriteResult::Signal: TakeSignalsWhileWriting(); break;
      case WriteResult::TimedOut: break;
    }
  }
}

// The last words on a way out: a terminal that takes nothing gets a bounded wait, then what
// it has not taken is dropped for the words that restore it, and then the program goes on.
// False when the words did not all go out.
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
}

void PresentNow() {
  std::string out;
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
  int count = m.hintsOverflowed || !fits ? 0 : HintsOnTerminal(m.hints, m.hintCount, gHost.window.firstRow, hints);
  Present(gHost.caps, gHost.options, gHost.frame, hints, count, gHost.term, out);
  pc::StartPresentation(m);
  gHost.presented = true;
  gHost.lastPresentMs = MonotonicMs();
  if (out.empty()) return;
  WriteOut(out);
  if (gHost.lineBitsPerSecond > 0) {  // ten bits a byte: start, eight data, stop
    uint64_t now = MonotonicUs(), sendUs = out.size() * 10000000u / static_cast<unsigned>(gHost.lineBitsPerSecond);
    gHost.lineFreeUs = std::max(now, gHost.lineFreeUs) + sendUs;
  }
}

// On a slow line: the milliseconds until the line has sent what was written (at least what
// the driver still holds). A frame composed before then would only queue behind the last one,
// so the wait for keys goes on meanwhile and keys that come skip it.
int LineBusyMs() {
  if (gHost.lineBitsPerSecond <= 0) return 0;
  uint64_t now = MonotonicUs();
  uint64_t queuedUs =
      static_cast<uint64_t>(BytesNotSent(gHost.session)) * 10000000u / static_cast<unsigned>(gHost.lineBitsPerSecond);
  uint64_t freeUs = std::max(gHost.lineFreeUs, now + queuedUs);
  return freeUs > now ? static_cast<int>((freeUs - now + 999) / 1000) : 0;
}

// --- keys ---

void FeedKeyboard() {
  while (!gHost.queued.empty() && !pc::KeyBufferFull()) {
    pc::PushKey(gHost.queued.front().scan, gHost.queued.front().character);
    gHost.queued.pop_front();
  }
}

[[noreturn]] void BreakProgram() {
  pc::ClearKeys();
  gHost.queued.clear();
  gHost.input.clear();
  CloseAllFiles();
  LeaveScreen(true);
  WriteFinal("^C\r\n");
  std::exit(255);
}

// Esc while the terminal is too small leaves, as the notice says, with the notice gone.
[[noreturn]] void LeaveFromNotice() {
  CloseAllFiles();
  if (gHost.caps.smcup.empty() && !gHost.caps.clear.empty()) {
    std::string out;
    AppendModeReset(gHost.caps, gHost.term, out);
    WriteOut(out + gHost.caps.clear);
  }
  LeaveScreen();
  std::exit(0);
}

bool LeavesFromNotice(const DecodedKey& k) {
  return k.event == KeyEvent::Key && k.character == 0x1B && gHost.presented && !gHost.window.fits;
}

void Suspend();

void Decode(bool timedOut) {
  std::vector<DecodedKey> keys;
  DecodeKeys(gHost.decoder, gHost.input, timedOut, keys);
  for (const DecodedKey& k : keys) {
    if (k.event == KeyEvent::Break) BreakProgram();
    if (LeavesFromNotice(k)) LeaveFromNotice();
    if (k.event == KeyEvent::Suspend) {
      Suspend();
      continue;
    }
    gHost.queued.push_back(k);  // one read's worth past kMaxQueuedKeys at most
  }
  FeedKeyboard();
}

void Resume() {
  DefaultStopSignal(false);
  SetRawMode(gHost.session);
  gHost.lineBitsPerSecond = SlowLineBitsPerSecond(gHost.session);
  ReadSize();
  PutBackSignals(TakeSignals() & ~kSignalContinue);  // this resume's continue is handled here
  if (gHost.presented) PresentNow();
}

// Ctrl-Z: the terminal back as found, the program stopped; on resume the screen again.
void Suspend() {
  LeaveScreen();
  DefaultStopSignal(true);
  kill(0, SIGTSTP);
  Resume();
}

void Resize() {
  ReadSize();
  if (gHost.presented) PresentNow();
}

void HandleSignals() {
  unsigned bits = TakeSignals();
  if (bits & kSignalTerm) EndOnSignal(SIGTERM);
  if (bits & kSignalHangUp) EndOnSignal(SIGHUP);
  if (bits & kSignalQuit) EndOnSignal(SIGQUIT);
  if (bits & kSignalInterrupt) BreakProgram();
  if (bits & kSignalStop) Suspend();
  if (bits & kSignalContinue) {
    // Stopped from outside: the shell may have changed the modes meanwhile.
    SetRawMode(gHost.session);
    if (gHost.entered) ResetTerminalState(gHost.term, gHost.rows, gHost.columns);
    Resize();
  } else if (bits & kSignalResize) {
    Resize();
  }
}

// One step of waiting: sleeps at most timeoutMs (-1: until something happens), then takes
// what came. An Esc that waits for a following byte ends the sleep after its timeout. The
// sleep also ends when otherFd is ready for its events; watchInput false leaves the keys.
void Pump(int timeoutMs, int otherFd = -1, short otherEvents = 0, bool watchInput = true) {
  int wait = timeoutMs;
  if (!gHost.input.empty()) {
    int64_t left = static_cast<int64_t>(gHost.lastByteMs + kEscTimeoutMs) - static_cast<int64_t>(MonotonicMs());
    if (left <= 0) {
      Decode(true);
      return;
    }
    wait = wait < 0 ? static_cast<int>(left) : std::min(wait, static_cast<int>(left));
  }
  switch (WaitForEvent(gHost.session, wait, watchInput && gHost.queued.size() < kMaxQueuedKeys, otherFd, otherEvents)) {
    case WaitResult::Signal: HandleSignals(); break;
    case WaitResult::Ready: break;
    case WaitResult::HungUp: EndOnSignal(SIGHUP);
    case WaitResult::Input: {
      size_t had = gHost.input.size();
      if (!ReadAvailable(gHost.session, gHost.input)) EndOnSignal(SIGHUP);
      gHost.lastByteMs = MonotonicMs();
      gHost.drainedUs = gHost.input.size() - had < kReadBytes ? MonotonicUs() : 0;
      Decode(false);
      break;
    }
    case WaitResult::Timeout:
      if (!gHost.input.empty() && MonotonicMs() >= gHost.lastByteMs + kEscTimeoutMs) Decode(true);
      break;
  }
}

bool KeyInBuffer() { return pc::TheMachine().keyCount > 0; }

bool EscWaiting() {
  const pc::Machine& m = pc::TheMachine();
  for (int i = 0; i < m.keyCount; ++i)
    if ((m.keys[(m.keyHead + i) % pc::kKeyBufferSize] & 0xFF) == kEscCharacter) return true;
  return std::any_of(gHost.queued.begin(), gHost.queued.end(),
                     [](const DecodedKey& k) { return k.character == kEscCharacter; });
}

// Keys that end a message's pause early: more than the PC's keyboard buffer holds (the rest
// wait in the queue behind it), or an Esc anywhere among them. They are still handled after
// the message, in order; but a run of typed-ahead keys, each showing a message (R held down
// after a failed search), never holds the reader for minutes, and Esc acts at once.
bool KeysPressing() { return !gHost.queued.empty() || EscWaiting(); }

// Takes what has been typed already, without sleeping. Input read to its end a moment ago
// needs no other look: a key typed since is taken at the next wait.
void TakeTypedAhead() {
  FeedKeyboard();
  if (gHost.drainedUs != 0 && MonotonicUs() - gHost.drainedUs < kFreshInputUs) return;
  Pump(0);
}

// The program's console text, written as plain lines: a program that ends before its screen
// was ever shown leaves its words on the user's normal screen.
std::string ConsoleText() {
  const pc::Machine& m = pc::TheMachine();
  std::vector<std::string> lines;
  for (int r = 0; r < pc::kRows; ++r) {
    std::string line;
    for (int c = 0; c < pc::kColumns; ++c) {
      const Glyph& g = GlyphOf(pc::CellChar(m, c, r), gHost.options.utf8);
      line.append(g.bytes, g.length);
    }
    line.erase(line.find_last_not_of(' ') + 1);
    lines.push_back(line);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

[[noreturn]] void Fail(const std::string& message, int exitCode = 1) {
  std::fprintf(stderr, "%s: %s\n", ProgramName().c_str(), message.c_str());
  std::exit(exitCode);
}

// TAVRIN_ADAPTER, when set, names the adapter; any other value is refused before anything
// is drawn.
pc::Adapter ChooseAdapter(bool colorTerminal) {
  pc::Adapter adapter;
  const char* forced = std::getenv("TAVRIN_ADAPTER");
  if (forced == nullptr || *forced == '\0') return colorTerminal ? pc::Adapter::Vga : pc::Adapter::Mda;
  if (!pc::ParseAdapterName(forced, adapter))
    Fail(std::string("TAVRIN_ADAPTER=") + forced + " is not an adapter: use mda, cga, ega or vga", 2);
  return adapter;
}

bool NoColorAsked() {
  const char* value = std::getenv("NO_COLOR");
  return value != nullptr && *value != '\0';
}

// The parameters kept for the system; --help and --version are answered here and end the
// program.
void KeepArguments(int argc, char** argv) {
  SetProgramName(argc > 0 ? argv[0] : nullptr);
  std::vector<std::string> args(argv + (argc > 0), argv + argc);
  AnswerHelpOrVersion(args);
  posix::KeepArguments(std::move(args));
}

// A terminal type that the screen can be drawn on; without one the document goes out as
// plain text.
bool DrawableTerminalType(const char* term) {
  return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

}  // namespace

bool StartTerminalHost(int argc, char** argv) {
  KeepArguments(argc, argv);
  std::signal(SIGXFSZ, SIG_IGN);  // a write past the file-size limit fails as on a full disk
  std::string error;
  const char* term = std::getenv("TERM");
  if (!DrawableTerminalType(term)) return false;
  if (!LoadCapabilities(term, gHost.caps, error)) gHost.caps = BuiltInXterm(term);
  if (gHost.caps.cup.empty()) return false;
  gHost.options.utf8 = LocaleIsUtf8();
  gHost.options.mode.depth = NoColorAsked() ? ColorDepth::None : DepthOf(gHost.caps);
  gHost.options.mode.adapter = ChooseAdapter(gHost.options.mode.depth != ColorDepth::None);
  if (!OpenSession(gHost.session, error)) Fail(error);
  gHost.interactive = true;
  gHost.decoder = MakeKeyDecoder(gHost.caps.keys, gHost.options.utf8);
  ReadSize();
  SetRawMode(gHost.session);
  gHost.lineBitsPerSecond = SlowLineBitsPerSecond(gHost.session);
  pc::ResetMachine(gHost.options.mode.adapter);
  return true;
}

void StartPlainHost(int argc, char** argv) {
  KeepArguments(argc, argv);
  gHost.interactive = false;
  gHost.options.utf8 = LocaleIsUtf8();
  gHost.options.mode.adapter = ChooseAdapter(!NoColorAsked());
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  pc::ResetMachine(gHost.options.mode.adapter);
}

}  // namespace terminal

// --- what the system and the emulated PC ask of this host ---

using terminal::gHost;

void Terminate(uint8_t exitCode) {
  terminal::CloseAllFiles();
  if (!gHost.interactive) {
    std::string text = terminal::ConsoleText();
    if (!text.empty()) terminal::WriteBytes(STDERR_FILENO, text);
    std::exit(exitCode);
  }
  if (gHost.presented) {
    terminal::PresentNow();
    terminal::LeaveScreen();
  } else {
    terminal::LeaveScreen();
    terminal::WriteFinal(terminal::ConsoleText());
  }
  std::exit(exitCode);
}

void PauseMs(uint16_t milliseconds) {
  if (!gHost.interactive) return;
  terminal::TakeTypedAhead();
  if (terminal::KeysPressing()) return;  // not even shown: keys typed ahead skip frames
  terminal::PresentNow();
  uint64_t deadline = terminal::MonotonicMs() + milliseconds;
  for (uint64_t now = terminal::MonotonicMs(); now < deadline && !terminal::KeysPressing();
       now = terminal::MonotonicMs())
    terminal::Pump(static_cast<int>(deadline - now));
}

namespace terminal {

namespace {

// Removes the first waiting Esc; the other keys keep their order.
bool TakeEsc() {
  if (!EscWaiting()) return false;
  pc::Machine& m = pc::TheMachine();
  std::vector<uint16_t> keys;
  for (int i = 0; i < m.keyCount; ++i) keys.push_back(m.keys[(m.keyHead + i) % pc::kKeyBufferSize]);
  pc::ClearKeys();
  bool taken = false;
  for (uint16_t key : keys) {
    uint8_t scan = static_cast<uint8_t>(key >> 8), character = static_cast<uint8_t>(key & 0xFF);
    if (!taken && character == kEscCharacter) {
      taken = true;
      continue;
    }
    pc::PushKey(scan, character);
  }
  for (auto it = gHost.queued.begin(); !taken && it != gHost.queued.end(); ++it) {
    if (it->character == kEscCharacter) {
      gHost.queued.erase(it);
      taken = true;
      break;
    }
  }
  FeedKeyboard();
  return true;
}

}  // namespace

bool WaitForPrinter(int fd, short events, int timeoutMs) {
  if (!gHost.interactive) return posix::PollOnly(fd, events, timeoutMs);
  PresentNow();
  if (!EscWaiting()) Pump(timeoutMs, fd, events);
  return !EscWaiting();
}

bool WaitForPrinterCommand(int fd, short events, int timeoutMs) {
  if (!gHost.interactive) return posix::PollOnly(fd, events, timeoutMs);
  PresentNow();
  if (TakeEsc()) return false;
  Pump(timeoutMs, fd, events);
  return !TakeEsc();
}

bool WaitWithSignals(int fd, short events, int timeoutMs) {
  if (!gHost.interactive) return posix::PollOnly(fd, events, timeoutMs);
  Pump(timeoutMs, fd, events, false);
  return true;
}

bool NeverWait(int, short, int) { return false; }

}  // namespace terminal

namespace pc {

void HostWaitForKey() {
  if (!gHost.interactive) Terminate(0);
  terminal::TakeTypedAhead();
  while (!terminal::KeyInBuffer()) {
    if (int busy = terminal::LineBusyMs()) {
      terminal::Pump(busy);
      continue;
    }
    terminal::PresentNow();
    terminal::Pump(-1);
  }
}

void HostPollKeys() {
  if (!gHost.interactive) return;
  terminal::TakeTypedAhead();
  if (!terminal::KeyInBuffer() && terminal::MonotonicMs() - gHost.lastPresentMs >= terminal::kPollPresentMs &&
      terminal::LineBusyMs() == 0)
    terminal::PresentNow();
}

void HostIdle() {
  terminal::FeedKeyboard();
  if (!gHost.interactive || terminal::KeyInBuffer()) return;
  if (int busy = terminal::LineBusyMs()) {
    terminal::Pump(busy);
    return;
  }
  terminal::PresentNow();
  terminal::Pump(-1);
}

void HostRingBell() {
  if (gHost.interactive && !gHost.caps.bel.empty()) terminal::WriteOut(gHost.caps.bel);
}

uint8_t HostPrinterStatus() { return posix::PrinterTargetStatus(posix::ResolvePrinter(), terminal::WaitWithSignals); }

}  // namespace pc
