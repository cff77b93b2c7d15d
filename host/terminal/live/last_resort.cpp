// The last resort of the terminal host: a failure that ends the program outside its own ways
// out (an allocation that fails and is not caught, an abort, a fault) still leaves the
// terminal as found. The words that restore it are kept ready whenever the screen changes
// hands, so that sending them needs no memory and is safe in a signal handler.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "host/posix/file_table.h"
#include "host/terminal/live/terminal_host_internal.h"
#include "host/terminal/term/reader_info.h"
#include "host/terminal/term/terminal_title.h"

namespace terminal {
namespace {

constexpr size_t kMostWords = 1024;
constexpr int kWriteMs = 500;  // as long as a way out waits for a terminal that takes nothing
char gWords[kMostWords];
volatile sig_atomic_t gWordCount = 0;
volatile sig_atomic_t gRestored = 0;

// Signals that end the program at once, where it stands: its own faults and aborts.
constexpr int kFaults[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

void WriteAll(int fd, const char* bytes, size_t count) {
  size_t done = 0;
  for (int waits = 0; done < count && waits < 10;) {
    ssize_t n = write(fd, bytes + done, count - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EAGAIN) {
      struct pollfd p = {fd, POLLOUT, 0};
      poll(&p, 1, kWriteMs / 10);
      ++waits;
    } else if (n < 0 && errno == EINTR) {
      ++waits;
    } else {
      return;
    }
  }
}

// The words kept last and the modes found at start; once.
void RestoreNow() {
  if (gRestored) return;
  gRestored = 1;
  if (gWordCount > 0) WriteAll(gHost.session.out, gWords, static_cast<size_t>(gWordCount));
  RestoreModes(gHost.session, false);
}

void SayOnStandardError(const char* what) {
  const std::string& name = ProgramName();
  WriteAll(STDERR_FILENO, name.data(), name.size());
  WriteAll(STDERR_FILENO, ": ", 2);
  WriteAll(STDERR_FILENO, what, std::strlen(what));
  WriteAll(STDERR_FILENO, "\n", 1);
}

void OnFault(int number) {
  int saved = errno;
  RestoreNow();
  errno = saved;
  raise(number);  // the handler was reset to the default: the program ends as the signal says
}

// An exception nobody caught: most likely memory that could not be had.
[[noreturn]] void OnTerminate() {
  RestoreNow();
  bool memory = false;
  if (std::exception_ptr failure = std::current_exception()) {
    try {
      std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
      memory = true;
    } catch (...) {
    }
  }
  try {
    posix::CloseAllFiles();  // no half-written export stays behind
  } catch (...) {
  }
  SayOnStandardError(memory ? "not enough memory" : "ended by an internal error");
  std::abort();
}

}  // namespace

void InstallLastResort() {
  std::set_terminate(OnTerminate);
  for (int number : kFaults) {
    struct sigaction action {};
    action.sa_handler = OnFault;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigaction(number, &action, nullptr);
  }
}

void KeepLastWords() {
  std::string words;
  if (gHost.entered) {
    const Capabilities& c = gHost.caps;
    if (gHost.titleShown) words += RestoreTitle(c);
    words += c.sgr0;
    if (!c.csr.empty() && gHost.rows > 0) words += Param(c.csr, 0, gHost.rows - 1);
    words += c.cnorm + c.rmkx + c.metaRestore + c.rmcup;
  }
  gWordCount = 0;  // no half-copied words are sent meanwhile
  size_t count = std::min(words.size(), kMostWords);
  std::memcpy(gWords, words.data(), count);
  gWordCount = static_cast<sig_atomic_t>(count);
}

}  // namespace terminal
