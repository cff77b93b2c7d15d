// A program run on a real terminal emulator: a pseudo-terminal of a given size with the
// program on its slave side and libvterm on its master side. A test sends bytes as a
// terminal sends them for keys, reads every byte the program writes (with times and
// counts), and reads the emulated screen cell by cell with colours and attributes, the
// alternate-screen and cursor state, and the pty's modes after the program has ended.
#pragma once
#include <termios.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace e2e {

struct Spawn {
  std::string program;
  std::vector<std::string> args;
  int rows = 25, columns = 80;
  std::map<std::string, std::string> env;  // set on top of a minimal environment
  std::string workingDirectory;            // empty: the test's own
  // A slow line: the pty's modes state this speed (bits per second) and its output is read
  // no faster than the line would carry it, ten bits a byte. 0: as fast as it comes.
  int lineBitsPerSecond = 0;
  std::string title;  // the window title before the program runs, as the user's shell left it
  // Another user to run the program as (a test run by root): the child takes this group, no
  // supplementary groups and this user before its exec. -1: the test's own.
  int user = -1, group = -1;
};

inline constexpr int kDefaultColor = -1;
inline constexpr int kRgbColorBase = 1000;  // an RGB colour is reported as this plus 0xRRGGBB

struct ScreenCell {
  std::string text;                            // UTF-8; " " for an empty cell
  int fg = kDefaultColor, bg = kDefaultColor;  // palette index, an RGB colour, or kDefaultColor
  bool bold = false, underline = false, blink = false, reverse = false;
};

// Bytes the program wrote, as they came.
struct Chunk {
  uint64_t atMs;  // since the start
  std::string bytes;
};

class PtyTerminal {
 public:
  explicit PtyTerminal(const Spawn& spawn);
  ~PtyTerminal();
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  // Types bytes as the terminal's keyboard would.
  void Send(const std::string& bytes);
  // Reads output until nothing came for quietMs, or maxMs passed.
  void Settle(int quietMs = 150, int maxMs = 5000);
  // Reads output for ms milliseconds.
  void ReadFor(int ms);
  // Reads output until `done` holds (checked after each read); false after maxMs.
  // Then reads on until nothing came for settleMs (0: returns at once, for timing).
  bool WaitUntil(const std::function<bool()>& done, int maxMs = 5000, int settleMs = 50);
  // Reads output until the row (1-based) starts with the text; false after maxMs.
  bool WaitForRow(int row, const std::string& text, int maxMs = 5000);
  // Reads output until the screen contains the text anywhere; false after maxMs.
  bool WaitForText(const std::string& text, int maxMs = 5000);
  // Reads output until the program ends: its exit code, 128 + the signal that ended it, or
  // -1 when it is still running after maxMs.
  int WaitExit(int maxMs = 5000);
  void Resize(int rows, int columns);
  // Tells the program a window size that the emulated screen keeps to its own: the size of
  // the pseudo-terminal changes (with SIGWINCH), the emulator's does not.
  void AnnounceSize(int rows, int columns);
  void Signal(int number);
  // Closes the master side: the program's terminal is gone.
  void HangUp();
  // Stops the terminal's output (the program's writes to it wait) or lets it flow again.
  void StopOutput(bool stop);

  int Rows() const { return rows_; }
  int Columns() const { return columns_; }
  ScreenCell CellAt(int row, int column) const;  // 1-based
  std::string RowText(int row) const;            // the whole row, UTF-8
  std::string ScreenText() const;                // every row, trailing blanks cut, '\n' after each
  bool AltScreen() const { return altScreen_; }
  bool CursorVisible() const { return cursorVisible_; }
  void CursorPosition(int& row, int& column) const;  // 1-based
  int Bells() const { return bells_; }
  // The window title the program set last (the spawn's title before any), and how often it
  // was set. The terminal keeps a stack of titles as xterm does: CSI 22 ; 0 (or 2) t pushes
  // the title, CSI 23 ; 0 (or 2) t pops it back (a pop counts as a setting).
  const std::string& Title() const { return title_; }
  int TitlesSet() const { return titlesSet_; }

  // Every byte written so far, and marks to count the bytes of one step.
  const std::vector<Chunk>& Chunks() const { return chunks_; }
  std::string Output() const;
  size_t BytesWritten() const { return total_; }
  // Bytes the program wrote that are still queued in the pty, not read yet (on a slow line:
  // not carried yet).
  size_t BytesQueued() const;
  std::string OutputSince(size_t mark) const;

  // The pty's modes before the program ran and now.
  const struct termios& ModesBefore() const { return before_; }
  struct termios ModesNow() const;
  bool ModesRestored() const;
  int Pid() const { return pid_; }

 private:
  bool ReadSome(int timeoutMs);
  void Feed(const char* bytes, size_t n);
  static int OnTermProp(int prop, void* value, void* user);
  static int OnBell(void* user);

  int master_ = -1, slave_ = -1;
  int pid_ = -1;
  int status_ = -1;
  bool exited_ = false;
  int rows_, columns_;
  int lineBytesPerSecond_ = 0;
  double lineFreeUs_ = 0;  // when the slow line has carried what was read
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  bool altScreen_ = false, cursorVisible_ = true;
  int bells_ = 0;
  std::string title_;
  int titlesSet_ = 0;
  std::vector<std::string> titleStack_;
  static int OnCsi(const char* leader, const long args[], int count, const char* intermediates, char command,
                   void* user);
  uint64_t startMs_ = 0;
  std::vector<Chunk> chunks_;
  size_t total_ = 0;
  struct termios before_ {};
};

// Key sequences as xterm sends them in keypad-transmit mode.
namespace keys {
inline const std::string kEsc = "\x1b";
inline const std::string kUp = "\x1bOA", kDown = "\x1bOB", kRight = "\x1bOC", kLeft = "\x1bOD";
inline const std::string kHome = "\x1bOH", kEnd = "\x1bOF";
inline const std::string kPgUp = "\x1b[5~", kPgDn = "\x1b[6~";
inline const std::string kF1 = "\x1bOP";
inline const std::string kCtrlC = "\x03", kCtrlZ = "\x1a";
}  // namespace keys

uint64_t NowMs();

}  // namespace e2e
