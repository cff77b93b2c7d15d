// Terminal modes with termios, the signal handlers and the self-pipe, and the sleeping wait.
#include "host/terminal/live/session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>

namespace terminal {
namespace {

// Shared by the handler, which sets bits, and TakeSignals, which clears them; both waits test it
// before they sleep.
volatile sig_atomic_t gSignals = 0;
// Read end, then write end; -1 until MakePipe. The byte wakes a poll when a signal lands after the
// test of gSignals and before the sleep.
int gWake[2] = {-1, -1};

constexpr struct {
  int number;
  SignalBit bit;
} kHandled[] = {
    {SIGTERM, kSignalTerm},     {SIGHUP, kSignalHangUp}, {SIGINT, kSignalInterrupt}, {SIGWINCH, kSignalResize},
    {SIGCONT, kSignalContinue}, {SIGTSTP, kSignalStop},  {SIGQUIT, kSignalQuit},
};

// Signals whose default action ends the program and that a terminal program has no other
// use for; the real-time signals are added to them at run time.
constexpr int kOtherEnding[] = {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSTKFLT, SIGXCPU};

// Keeps the first number only; nothing sets it back to 0.
volatile sig_atomic_t gEndingNumber = 0;

bool OtherEnding(int number) {
  for (int n : kOtherEnding)
    if (n == number) return true;
  return number >= SIGRTMIN && number <= SIGRTMAX;
}

// Runs between any two instructions of the program, so it only sets flags and calls write, and
// puts errno back for the interrupted code that may be about to test it.
void OnSignal(int number) {
  int saved = errno;
  for (const auto& h : kHandled)
    if (h.number == number) gSignals = gSignals | h.bit;
  if (OtherEnding(number)) {
    // Stored before its bit, so that whoever sees the bit finds a number here.
    if (gEndingNumber == 0) gEndingNumber = number;
    gSignals = gSignals | kSignalOtherEnding;
  }
  if (gWake[1] >= 0) {
    char byte = 1;
    // A full pipe refuses the byte, which does no harm: the bytes already in it wake the poll.
    ssize_t ignored = write(gWake[1], &byte, 1);
    (void)ignored;
  }
  errno = saved;
}

void Install(int number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a signal ends the wait at once
  sigaction(number, &action, nullptr);
}

bool MakePipe() {
  if (gWake[0] >= 0) return true;
  if (pipe(gWake) != 0) return false;
  for (int fd : gWake) {
    // Without O_NONBLOCK, DrainPipe would hang on the empty pipe and a handler on a full one.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  return true;
}

void DrainPipe() {
  char bytes[64];
  while (read(gWake[0], bytes, sizeof bytes) > 0) {
  }
}

// The terminal on standard output as a description of this program's own, so that it can be
// written without blocking while the shell's description stays as it was.
int OpenOwnOutput() {
  int fd = open("/proc/self/fd/1", O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  // On this fallback a write may block instead of failing with EAGAIN, and then WriteToTerminal's
  // timeout does not come into play.
  if (fd < 0) return STDOUT_FILENO;
  if (isatty(fd)) return fd;
  close(fd);
  return STDOUT_FILENO;
}

}  // namespace

bool OpenSession(Session& s, std::string& error) {
  s.out = OpenOwnOutput();
  if (isatty(STDIN_FILENO)) {
    s.in = STDIN_FILENO;
  } else {
    s.in = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (s.in < 0) {
      error = "no terminal to read keys from";
      return false;
    }
    s.ownsIn = true;
  }
  // A failure is no error here: SetRawMode and RestoreModes then leave the modes alone.
  s.modesSaved = tcgetattr(s.in, &s.saved) == 0;
  // Made before the handlers are installed, so that the first signal already finds a pipe to write
  // to.
  if (!MakePipe()) {
    error = "cannot create a pipe";
    return false;
  }
  for (const auto& h : kHandled) Install(h.number, OnSignal);
  for (int number : kOtherEnding) Install(number, OnSignal);
  for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) Install(number, OnSignal);
  signal(SIGPIPE, SIG_IGN);
  return true;
}

int EndingSignalNumber() { return gEndingNumber; }

// Starts from the saved modes, not the present ones, so a call after a suspend gives the same
// result whatever the shell changed.
void SetRawMode(Session& s) {
  if (!s.modesSaved) return;
  struct termios t = s.saved;
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  // Without ISIG, Ctrl-C and Ctrl-Z arrive as bytes to decode, not as signals.
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag |= CS8;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  s.raw = tcsetattr(s.in, TCSADRAIN, &t) == 0;
}

void RestoreModes(Session& s, bool drain) {
  if (!s.modesSaved) return;
  tcsetattr(s.in, drain ? TCSADRAIN : TCSANOW, &s.saved);
  s.raw = false;
}

// Empties the pipe before reading the bits: a signal between the two is returned now, and its
// leftover byte costs one extra wake.
unsigned TakeSignals() {
  if (gWake[0] >= 0) DrainPipe();
  unsigned bits = static_cast<unsigned>(gSignals);
  gSignals = 0;
  return bits;
}

// Resume, for example, takes continue and resize (16 + 8 = 24), masks out 16 and puts back 8; the
// byte makes the next poll return at once.
void PutBackSignals(unsigned bits) {
  if (bits == 0) return;
  gSignals = gSignals | static_cast<sig_atomic_t>(bits);
  if (gWake[1] >= 0) {
    char byte = 1;
    ssize_t ignored = write(gWake[1], &byte, 1);
    (void)ignored;
  }
}

void DefaultStopSignal(bool useDefault) { Install(SIGTSTP, useDefault ? SIG_DFL : OnSignal); }

WaitResult WaitForEvent(const Session& s, int timeoutMs, bool takeInput, int otherFd, short otherEvents) {
  if (gSignals != 0) return WaitResult::Signal;
  // poll skips a negative descriptor and reports no events for it; that is how unwatched input and
  // an absent otherFd drop out.
  struct pollfd fds[3] = {{takeInput ? s.in : -1, POLLIN, 0}, {gWake[0], POLLIN, 0}, {otherFd, otherEvents, 0}};
  int n = poll(fds, 3, timeoutMs);
  if (n < 0) return errno == EINTR ? WaitResult::Signal : WaitResult::HungUp;
  if (n == 0) return WaitResult::Timeout;
  // The order is the priority: signals, then keys, and input still readable before the hang-up
  // that came with it.
  if (fds[1].revents & POLLIN) return WaitResult::Signal;
  if (fds[0].revents & POLLIN) return WaitResult::Input;
  if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) return WaitResult::HungUp;
  // Errors and hang-ups count as ready too, so the caller's own write meets the failure.
  if (fds[2].revents != 0) return WaitResult::Ready;
  return WaitResult::Timeout;
}

bool ReadAvailable(const Session& s, char (&buffer)[kReadBytes], size_t& got) {
  got = 0;
  for (;;) {
    ssize_t n = read(s.in, buffer, sizeof buffer);
    if (n > 0) {
      got = static_cast<size_t>(n);
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return true;
    return false;
  }
}

// `done` carries the progress between calls: if 1024 of 3000 bytes went out before a signal, the
// next call goes on at byte 1024. timeoutMs limits each sleep, not the whole call.
WriteResult WriteToTerminal(const Session& s, const std::string& bytes, size_t& done, int timeoutMs) {
  for (;;) {
    while (done < bytes.size()) {
      ssize_t n = write(s.out, bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<size_t>(n);
      } else if (n < 0 && errno == EINTR) {
        if (gSignals != 0) return WriteResult::Signal;
      } else if (n < 0 && errno == EAGAIN) {
        break;
      } else {
        return WriteResult::Gone;
      }
    }
    if (done == bytes.size()) return WriteResult::Done;
    if (gSignals != 0) return WriteResult::Signal;
    struct pollfd fds[2] = {{s.out, POLLOUT, 0}, {gWake[0], POLLIN, 0}};
    int n = poll(fds, 2, timeoutMs);
    if (n == 0) return WriteResult::TimedOut;
    if (n < 0 && errno != EINTR) return WriteResult::Gone;
    if (n < 0 || (fds[1].revents & POLLIN)) return WriteResult::Signal;
    // While POLLOUT is also set, the write is tried again and reports the failure itself.
    if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) && !(fds[0].revents & POLLOUT)) return WriteResult::Gone;
  }
}

void DiscardPendingOutput(const Session& s) { tcflush(s.out, TCOFLUSH); }

bool TerminalSize(const Session& s, int& rows, int& columns) {
  struct winsize size {};
  if (ioctl(s.out, TIOCGWINSZ, &size) != 0 && ioctl(s.in, TIOCGWINSZ, &size) != 0) return false;
  // A size of 0 means unknown; rows and columns stay untouched, and ReadSize turns to the
  // capabilities.
  if (size.ws_row == 0 || size.ws_col == 0) return false;
  rows = size.ws_row;
  columns = size.ws_col;
  return true;
}

uint64_t MonotonicUs() {
  struct timespec t {};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1000000u + static_cast<uint64_t>(t.tv_nsec) / 1000u;
}

// speed_t values are codes, not necessarily rates, hence the table. A speed not listed gives 0,
// which turns pacing off.
int SlowLineBitsPerSecond(const Session& s) {
  struct termios t {};
  if (tcgetattr(s.out, &t) != 0 && tcgetattr(s.in, &t) != 0) return 0;
  static constexpr struct {
    speed_t speed;
    int bits;
  } kSpeeds[] = {{B50, 50},     {B75, 75},     {B110, 110},   {B134, 134},    {B150, 150},
                 {B200, 200},   {B300, 300},   {B600, 600},   {B1200, 1200},  {B1800, 1800},
                 {B2400, 2400}, {B4800, 4800}, {B9600, 9600}, {B19200, 19200}};
  speed_t speed = cfgetospeed(&t);
  for (const auto& k : kSpeeds)
    if (k.speed == speed) return k.bits;
  return 0;
}

// LineBusyMs turns this into time at ten bits a byte: 960 bytes at 9600 bit/s are one second.
int BytesNotSent(const Session& s) {
  int queued = 0;
  if (ioctl(s.out, TIOCOUTQ, &queued) != 0 || queued < 0) return 0;
  return queued;
}

}  // namespace terminal
