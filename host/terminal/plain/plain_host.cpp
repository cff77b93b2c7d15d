// The plain output's host, and the standard output as the file table's stream.
#include "host/terminal/plain/plain_host.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "codepage/utf8.h"
#include "host/posix/file_table.h"
#include "host/posix/posix_files.h"
#include "host/terminal/live/terminal_host_internal.h"
#include "host/terminal/term/console_text.h"
#include "host/terminal/term/locale_text.h"
#include "host/terminal/term/reader_info.h"
#include "machine/host_services.h"

namespace terminal {
namespace {

bool gRunning = false;
bool gUtf8 = false;
int gOutputError = 0;      // errno of the failed write to the standard output
bool gOutputGone = false;  // the reader of the standard output's pipe went away

// Piped or redirected text is read by programs of this locale, as a pager's would be.
const HighForms& StandardOutputForms() {
  static const HighForms forms = FormsIn(LocaleCharset());
  return forms;
}

// Any failure but a pipe whose reader went away is kept for the message at the end.
uint16_t WriteStandardOutput(const uint8_t* bytes, uint16_t count) {
  if (gOutputGone) return kDosOk;
  std::string text = WithForms(StandardOutputForms(), bytes, count);
  errno = 0;
  uint16_t code = posix::WriteAll(STDOUT_FILENO, reinterpret_cast<const uint8_t*>(text.data()), text.size());
  if (code == kDosOk) return kDosOk;
  if (errno == EPIPE) {
    gOutputGone = true;
    return kDosOk;
  }
  gOutputError = errno != 0 ? errno : ENOSPC;
  return code;
}

}  // namespace

posix::HostStream StandardOutputStream() {
  posix::HostStream stream;
  stream.write = WriteStandardOutput;
  return stream;
}

void StartPlainHost(int argc, char** argv) {
  KeepArguments(argc, argv);
  gRunning = true;
  gUtf8 = LocaleIsUtf8();
  pc::Adapter adapter = ChooseAdapter(!NoColorAsked());
  ChoosePaletteOf(Capabilities{}, ColorDepth::None);  // only refused: the text has no colours
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  posix::FileTableHooks hooks;
  hooks.standardOutput = StandardOutputStream();
  posix::SetFileTableHooks(hooks);
  pc::ResetMachine(adapter);
}

bool PlainHostRunning() { return gRunning; }

void EndPlainOutput(uint16_t ioError) {
  if (ioError != kDosOk) {
    int error = gOutputError != 0 ? gOutputError : EIO;
    std::fprintf(stderr, "%s: cannot write the standard output: %s\n", ProgramName().c_str(), std::strerror(error));
  }
  EndPlainProgram(ioError == kDosOk ? 0 : 1);
}

void EndPlainProgram(uint8_t exitCode) {
  posix::CloseAllFiles();
  std::string text = ConsoleText(gUtf8);
  if (!text.empty()) posix::WriteAll(STDERR_FILENO, reinterpret_cast<const uint8_t*>(text.data()), text.size());
  std::exit(exitCode);
}

}  // namespace terminal
