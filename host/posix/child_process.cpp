// Child processes with posix_spawn, waited for through a pidfd, so that a host can keep taking
// keys and signals while a command runs (a short tick where pidfds are not available).
#include "host/posix/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>

#include "host/posix/posix_files.h"

extern char** environ;

namespace posix {
namespace {

constexpr int kTickMs = 20;  // the wait's step where no pidfd can be had

int Remaining(uint64_t deadline) {
  if (deadline == 0) return -1;
  uint64_t now = MonotonicMs();
  return now >= deadline ? 0 : static_cast<int>(deadline - now);
}

// The child's standard streams, a group of its own and the default signal dispositions
// (this program ignores SIGPIPE and SIGXFSZ; its commands should not).
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  SpawnSetup(int inputFd, int outputFd) {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    if (inputFd >= 0)
      posix_spawn_file_actions_adddup2(&actions, inputFd, 0);
    else
      posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (outputFd >= 0)
      posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
    else
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    sigset_t defaults, none;
    sigemptyset(&defaults);
    for (int s : {SIGPIPE, SIGXFSZ, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP}) sigaddset(&defaults, s);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
};

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// The environment with the C locale, so that a spooler's answers can be read.
std::vector<std::string> CLocaleEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry(*e);
    if (entry.rfind("LC_ALL=", 0) != 0 && entry.rfind("LANGUAGE=", 0) != 0) env.push_back(entry);
  }
  env.push_back("LC_ALL=C");
  return env;
}

// Waits for the child's end until the deadline (0: none): Succeeded or Failed by its status,
// the child reaped; Running when the deadline passed or `wait` handed back.
CommandEnd AwaitUntil(RunningCommand& running, uint64_t deadline, const OutputWait& wait) {
  for (;;) {
    int status = 0;
    pid_t done = waitpid(running.pid, &status, WNOHANG);
    if (done == running.pid || (done < 0 && errno != EINTR)) {
      bool succeeded = done == running.pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
      LeaveCommand(running);
      return succeeded ? CommandEnd::Succeeded : CommandEnd::Failed;
    }
    int left = Remaining(deadline);
    if (left == 0) return CommandEnd::Running;
    int step = running.pidfd >= 0 ? left : (left < 0 || left > kTickMs ? kTickMs : left);
    if (!wait(running.pidfd, POLLIN, step)) return CommandEnd::Running;
  }
}

RunningCommand Track(pid_t pid) { return RunningCommand{pid, static_cast<int>(syscall(SYS_pidfd_open, pid, 0))}; }

// Reads the pipe to its end or the deadline.
bool ReadAll(int fd, uint64_t deadline, const OutputWait& wait, std::string& output) {
  char buffer[512];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      output.append(buffer, static_cast<size_t>(n));
      continue;
    }
    if (n == 0) return true;
    if (errno == EINTR) continue;
    if (errno != EAGAIN) return true;
    int left = Remaining(deadline);
    if (left == 0 || !wait(fd, POLLIN, left)) return false;
  }
}

}  // namespace

bool PollOnly(int fd, short events, int timeoutMs) {
  struct pollfd p = {fd, events, 0};
  poll(&p, fd >= 0 ? 1 : 0, timeoutMs);
  return true;
}

bool StartShellCommand(const std::string& command, int inputFd, RunningCommand& running) {
  SpawnSetup setup(inputFd, -1);
  std::vector<std::string> args = {"sh", "-c", command};
  std::vector<char*> argv = Pointers(args);
  pid_t pid = -1;
  if (posix_spawn(&pid, "/bin/sh", &setup.actions, &setup.attributes, argv.data(), environ) != 0) return false;
  running = Track(pid);
  return true;
}

CommandEnd AwaitCommand(RunningCommand& running, int boundMs, const OutputWait& wait) {
  if (running.pid < 0) return CommandEnd::Failed;
  uint64_t deadline = boundMs < 0 ? 0 : MonotonicMs() + static_cast<uint64_t>(boundMs);
  return AwaitUntil(running, deadline, wait);
}

void StopCommand(RunningCommand& running) {
  if (running.pid < 0) return;
  kill(-running.pid, SIGKILL);
  kill(running.pid, SIGKILL);
  while (waitpid(running.pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  LeaveCommand(running);
}

void LeaveCommand(RunningCommand& running) {
  if (running.pidfd >= 0) close(running.pidfd);
  running = RunningCommand{};
}

CommandEnd RunForOutput(const std::vector<std::string>& argvIn, int timeoutMs, const OutputWait& wait,
                        std::string& output) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return CommandEnd::Failed;
  std::vector<std::string> args = argvIn, env = CLocaleEnvironment();
  std::vector<char*> argv = Pointers(args), envp = Pointers(env);
  pid_t pid = -1;
  int spawned;
  {
    SpawnSetup setup(-1, pipeFds[1]);
    spawned = posix_spawnp(&pid, argv[0], &setup.actions, &setup.attributes, argv.data(), envp.data());
  }
  close(pipeFds[1]);
  if (spawned != 0) {
    close(pipeFds[0]);
    return CommandEnd::Failed;
  }
  RunningCommand running = Track(pid);
  fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
  uint64_t deadline = MonotonicMs() + static_cast<uint64_t>(timeoutMs);
  bool complete = ReadAll(pipeFds[0], deadline, wait, output);
  close(pipeFds[0]);
  CommandEnd end = complete ? AwaitUntil(running, deadline, wait) : CommandEnd::Running;
  if (end != CommandEnd::Running) return end;
  StopCommand(running);
  return CommandEnd::TimedOut;
}

}  // namespace posix
