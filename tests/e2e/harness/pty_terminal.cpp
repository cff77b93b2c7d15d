// The pseudo-terminal and libvterm behind PtyTerminal.
#include "tests/e2e/harness/pty_terminal.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <stdexcept>

extern "C" {
#include <vterm.h>
}

namespace e2e {
namespace {

// Encodes one code point in one to four bytes, six bits in each byte after the first: U+2014
// becomes E2 80 94.
std::string Utf8(uint32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

// The default flag is tested first, because libvterm sets it beside the colour's own type. An RGB
// colour of 1, 2, 3 becomes kRgbColorBase + 0x010203.
int ColorIndex(const VTermColor& c, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return kDefaultColor;
  if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
  return kRgbColorBase + (c.rgb.red << 16 | c.rgb.green << 8 | c.rgb.blue);  // an RGB colour: no index
}

VTermScreenCallbacks MakeCallbacks() {
  VTermScreenCallbacks cb{};
  return cb;
}

}  // namespace

// Microseconds for pacing the slow line. Like NowMs it uses the monotonic clock, so setting the
// system time does not move a deadline.
static double NowUs() {
  struct timespec t {};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

uint64_t NowMs() {
  struct timespec t {};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1000u + static_cast<uint64_t>(t.tv_nsec) / 1000000u;
}

// Opens the terminal, sets up the emulator and only then forks, so that the size and line speed
// are in place when the program starts. libvterm gets this object's address for its callbacks, so
// the object must not move while the emulator lives.
PtyTerminal::PtyTerminal(const Spawn& spawn) : rows_(spawn.rows), columns_(spawn.columns), title_(spawn.title) {
  struct winsize size {};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(columns_);
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty failed");
  if (spawn.lineBitsPerSecond > 0) {
    struct termios t {};
    tcgetattr(slave_, &t);
    // Picks the lowest listed speed that is not below the wanted one, and B19200 above 9600. A
    // wish for 3000 announces B4800, while the pacing below still uses 3000.
    speed_t speed = spawn.lineBitsPerSecond <= 1200   ? B1200
                    : spawn.lineBitsPerSecond <= 2400 ? B2400
                    : spawn.lineBitsPerSecond <= 4800 ? B4800
                    : spawn.lineBitsPerSecond <= 9600 ? B9600
                                                      : B19200;
    cfsetospeed(&t, speed);
    cfsetispeed(&t, speed);
    tcsetattr(slave_, TCSANOW, &t);
    // A byte costs ten bits on a serial line, with its start and stop bits: 2400 bits per second
    // carry 240 bytes.
    lineBytesPerSecond_ = spawn.lineBitsPerSecond / 10;
  }
  // Taken after the speed is set and before the fork, so that ModesRestored compares with the
  // modes the program found.
  tcgetattr(slave_, &before_);
  // The program must not inherit the master, or closing it in HangUp would not hang up the line.
  // The copies that dup2 makes on 0, 1 and 2 do not carry this flag and stay open.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);

  vt_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  // Static, because libvterm keeps the pointer and not a copy. All terminals share the table, and
  // the user pointer tells them apart.
  static VTermScreenCallbacks callbacks = [] {
    VTermScreenCallbacks cb = MakeCallbacks();
    cb.settermprop = [](VTermProp prop, VTermValue* value, void* user) {
      return PtyTerminal::OnTermProp(static_cast<int>(prop), value, user);
    };
    cb.bell = [](void* user) { return PtyTerminal::OnBell(user); };
    return cb;
  }();
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  static VTermParserCallbacks fallbacks = [] {
    VTermParserCallbacks cb{};
    cb.csi = &PtyTerminal::OnCsi;
    return cb;
  }();
  vterm_screen_set_unrecognised_fallbacks(screen_, &fallbacks, this);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);

  // The environment starts from these two entries and not from the test's own, so a test sees only
  // the variables it sets.
  std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=/tmp"};
  for (const auto& [name, value] : spawn.env) env.push_back(name + "=" + value);
  startMs_ = NowMs();
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // Only a session leader without a controlling terminal can take one, so setsid must precede
    // TIOCSCTTY.
    setsid();
    struct rlimit noCore {};  // a program ended by a fault on purpose leaves no core file
    setrlimit(RLIMIT_CORE, &noCore);
    ioctl(slave_, TIOCSCTTY, 0);
    dup2(slave_, 0);
    dup2(slave_, 1);
    dup2(slave_, 2);
    // A failed preparation ends with 126 and a failed execve with 127. _exit skips the exit
    // handlers and buffered output copied from the test process.
    if (!spawn.workingDirectory.empty() && chdir(spawn.workingDirectory.c_str()) != 0) _exit(126);
    // The groups change before the user, since after setuid the process may lack the right to
    // change them.
    if (spawn.group >= 0 && (setgroups(0, nullptr) != 0 || setgid(static_cast<gid_t>(spawn.group)) != 0)) _exit(126);
    if (spawn.user >= 0 && setuid(static_cast<uid_t>(spawn.user)) != 0) _exit(126);
    std::vector<char*> argv, envp;
    argv.push_back(const_cast<char*>(spawn.program.c_str()));
    for (const std::string& a : spawn.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    // Ignored signals and the signal mask survive execve, so both are reset for the program to
    // start with the defaults.
    for (int s = 1; s < NSIG; ++s) signal(s, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(spawn.program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
}

PtyTerminal::~PtyTerminal() {
  // A child already collected by WaitExit is skipped, since its number may belong to another
  // process by now. The wait after the kill leaves no zombie.
  if (!exited_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status_, 0);
  }
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
  if (vt_ != nullptr) vterm_free(vt_);
}

int PtyTerminal::OnTermProp(int prop, void* value, void* user) {
  auto* self = static_cast<PtyTerminal*>(user);
  auto* v = static_cast<VTermValue*>(value);
  if (prop == VTERM_PROP_ALTSCREEN) self->altScreen_ = v->boolean != 0;
  if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = v->boolean != 0;
  if (prop == VTERM_PROP_TITLE) {
    self->title_ = v->string != nullptr ? v->string : "";
    ++self->titlesSet_;
  }
  return 1;
}

// The title stack of xterm's window operations, which libvterm leaves to its user.
int PtyTerminal::OnCsi(const char* leader, const long args[], int count, const char*, char command, void* user) {
  auto* self = static_cast<PtyTerminal*>(user);
  // Returning 0 reports the sequence as not handled; a leader such as ? marks a private sequence
  // and not a window operation.
  if (command != 't' || (leader != nullptr && leader[0] != 0) || count < 1) return 0;
  long operation = CSI_ARG(args[0]);
  // A missing second parameter counts as 0, which means both the icon's and the window's title.
  long which = count >= 2 && !CSI_ARG_IS_MISSING(args[1]) ? CSI_ARG(args[1]) : 0;
  if (which != 0 && which != 2) return 1;  // the icon's title only
  if (operation == 22) self->titleStack_.push_back(self->title_);
  // Restoring a title counts as setting one; with an empty stack the title and the count stay as
  // they are.
  if (operation == 23 && !self->titleStack_.empty()) {
    self->title_ = self->titleStack_.back();
    self->titleStack_.pop_back();
    ++self->titlesSet_;
  }
  return 1;
}

int PtyTerminal::OnBell(void* user) {
  ++static_cast<PtyTerminal*>(user)->bells_;
  return 1;
}

// The raw bytes and the emulated screen are both fed here, so Output and the screen methods
// describe the same output.
void PtyTerminal::Feed(const char* bytes, size_t n) {
  chunks_.push_back(Chunk{NowMs() - startMs_, std::string(bytes, n)});
  total_ += n;
  vterm_input_write(vt_, bytes, n);
  vterm_screen_flush_damage(screen_);
}

// Returns true only when bytes were fed. False covers a timeout, a closed master and a read that
// failed, so callers need their own deadline.
bool PtyTerminal::ReadSome(int timeoutMs) {
  if (master_ < 0) return false;
  size_t most = 8192;
  if (lineBytesPerSecond_ > 0) {  // a slow line: wait until it has carried the bytes before
    double waitUs = lineFreeUs_ - NowUs();
    // If the line stays busy beyond the timeout, the whole timeout is slept through and nothing is
    // read. Otherwise the rest of the wait comes first, rounded up, and the poll below no longer
    // blocks.
    if (waitUs > timeoutMs * 1000.0) {
      poll(nullptr, 0, timeoutMs);
      return false;
    }
    if (waitUs > 0) {
      poll(nullptr, 0, static_cast<int>(waitUs / 1000.0) + 1);
      timeoutMs = 0;
    }
    // Small reads spread the output over time: at 240 bytes per second, 16 bytes keep the line
    // busy for about 67 ms.
    most = 16;
  }
  struct pollfd p = {master_, POLLIN, 0};
  int n = poll(&p, 1, timeoutMs);
  if (n <= 0 || !(p.revents & (POLLIN | POLLHUP))) return false;
  char buffer[8192];
  ssize_t got = read(master_, buffer, most);
  if (got <= 0) return false;
  // The line goes on from where it was: a wake-up a little late (poll's grain) does not
  // slow it down, and after it ran dry it starts afresh, at most that little early.
  constexpr double kLateUs = 2000;
  if (lineBytesPerSecond_ > 0)
    lineFreeUs_ = std::max(lineFreeUs_, NowUs() - kLateUs) + static_cast<double>(got) * 1e6 / lineBytesPerSecond_;
  Feed(buffer, static_cast<size_t>(got));
  return true;
}

size_t PtyTerminal::BytesQueued() const {
  int n = 0;
  return master_ >= 0 && ioctl(master_, FIONREAD, &n) == 0 && n > 0 ? static_cast<size_t>(n) : 0;
}

void PtyTerminal::ReadFor(int ms) {
  uint64_t end = NowMs() + static_cast<uint64_t>(ms);
  for (uint64_t now = NowMs(); now < end; now = NowMs()) ReadSome(static_cast<int>(end - now));
}

// A write may take only part of the bytes, so the loop goes on from there. An error other than an
// interruption drops the rest without a report.
void PtyTerminal::Send(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

// Returns at the first quietMs without output; maxMs bounds the wait for a program that keeps
// writing.
void PtyTerminal::Settle(int quietMs, int maxMs) {
  uint64_t end = NowMs() + static_cast<uint64_t>(maxMs);
  while (NowMs() < end) {
    if (!ReadSome(quietMs)) return;
  }
}

bool PtyTerminal::WaitUntil(const std::function<bool()>& done, int maxMs, int settleMs) {
  uint64_t end = NowMs() + static_cast<uint64_t>(maxMs);
  for (;;) {
    // The condition is tested before the deadline, so it gets one try even with maxMs 0.
    if (done()) {
      if (settleMs > 0) Settle(settleMs, 1000);
      return true;
    }
    if (NowMs() >= end) return false;
    ReadSome(20);
  }
}

bool PtyTerminal::WaitForRow(int row, const std::string& text, int maxMs) {
  // rfind from position 0 can match only at the start, so this tests a prefix of the row.
  return WaitUntil([&] { return RowText(row).rfind(text, 0) == 0; }, maxMs);
}

bool PtyTerminal::WaitForText(const std::string& text, int maxMs) {
  return WaitUntil([&] { return ScreenText().find(text) != std::string::npos; }, maxMs);
}

// Keeps reading while it waits, since a program blocked on a full terminal buffer would never end.
// A timeout gives -1, and a death by signal gives 128 plus its number, so SIGKILL is 137.
int PtyTerminal::WaitExit(int maxMs) {
  uint64_t end = NowMs() + static_cast<uint64_t>(maxMs);
  while (!exited_) {
    ReadSome(10);
    pid_t r = waitpid(pid_, &status_, WNOHANG);
    if (r == pid_) exited_ = true;
    if (!exited_ && NowMs() >= end) return -1;
  }
  // Output written just before the exit may still be queued; it is fed too, so that the screen is
  // final on return.
  while (ReadSome(20)) {
  }
  if (WIFEXITED(status_)) return WEXITSTATUS(status_);
  if (WIFSIGNALED(status_)) return 128 + WTERMSIG(status_);
  return -1;
}

void PtyTerminal::Resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  // The emulator changes first: TIOCSWINSZ signals the program, and its redraw must meet a screen
  // of the new size.
  vterm_set_size(vt_, rows, columns);
  struct winsize size {};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ioctl(master_, TIOCSWINSZ, &size);
}

// Only the kernel's size changes, so the program is told of a size that the emulated screen does
// not have.
void PtyTerminal::AnnounceSize(int rows, int columns) {
  struct winsize size {};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ioctl(master_, TIOCSWINSZ, &size);
}

void PtyTerminal::Signal(int number) {
  if (pid_ > 0 && !exited_) kill(pid_, number);
}

void PtyTerminal::StopOutput(bool stop) { tcflow(slave_, stop ? TCOOFF : TCOON); }

// Closing the master makes the kernel hang up the program's terminal. The -1 values keep the
// destructor from closing twice and make ReadSome and BytesQueued return at once.
void PtyTerminal::HangUp() {
  if (slave_ >= 0) close(slave_);
  slave_ = -1;
  if (master_ >= 0) close(master_);
  master_ = -1;
}

ScreenCell PtyTerminal::CellAt(int row, int column) const {
  // Rows and columns count from 1 here and from 0 in libvterm. A position off the screen gives a
  // default ScreenCell.
  VTermScreenCell cell{};
  VTermPos pos{row - 1, column - 1};
  ScreenCell out;
  if (!vterm_screen_get_cell(screen_, pos, &cell)) return out;
  out.text.clear();
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) out.text += Utf8(cell.chars[i]);
  // A cell never written holds no characters; it reads as a blank so that later text keeps its
  // column.
  if (out.text.empty()) out.text.push_back(' ');
  out.fg = ColorIndex(cell.fg, true);
  out.bg = ColorIndex(cell.bg, false);
  out.bold = cell.attrs.bold;
  out.underline = cell.attrs.underline != 0;
  out.blink = cell.attrs.blink;
  out.reverse = cell.attrs.reverse;
  return out;
}

std::string PtyTerminal::RowText(int row) const {
  std::string s;
  for (int c = 1; c <= columns_; ++c) s += CellAt(row, c).text;
  return s;
}

std::string PtyTerminal::ScreenText() const {
  std::string s;
  for (int r = 1; r <= rows_; ++r) {
    std::string row = RowText(r);
    // On a blank row find_last_not_of gives npos, and adding 1 wraps to 0, so the whole row is
    // erased.
    row.erase(row.find_last_not_of(' ') + 1);
    s += row + "\n";
  }
  return s;
}

void PtyTerminal::CursorPosition(int& row, int& column) const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  row = pos.row + 1;
  column = pos.col + 1;
}

std::string PtyTerminal::Output() const { return OutputSince(0); }

// The mark is a byte offset into all output since the start; one at or past the end gives an empty
// string.
std::string PtyTerminal::OutputSince(size_t mark) const {
  std::string all;
  for (const Chunk& c : chunks_) all += c.bytes;
  return mark < all.size() ? all.substr(mark) : std::string();
}

struct termios PtyTerminal::ModesNow() const {
  struct termios now {};
  // The slave kept open here still answers after the program has ended. After HangUp the result is
  // all zeros.
  if (slave_ >= 0) tcgetattr(slave_, &now);
  return now;
}

bool PtyTerminal::ModesRestored() const {
  struct termios now = ModesNow();
  return now.c_iflag == before_.c_iflag && now.c_oflag == before_.c_oflag && now.c_lflag == before_.c_lflag &&
         now.c_cflag == before_.c_cflag && std::memcmp(now.c_cc, before_.c_cc, sizeof now.c_cc) == 0;
}

}  // namespace e2e
