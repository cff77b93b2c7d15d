// The command-line parameters as the system reads them: at most 255, each cut to 255 bytes.
#include "host/posix/arguments.h"

#include "machine/host_services.h"

namespace posix {
namespace {

std::vector<std::string>& Arguments() {
  static std::vector<std::string> arguments;
  return arguments;
}

}  // namespace

void KeepArguments(std::vector<std::string> arguments) { Arguments() = std::move(arguments); }

// The comparison adds 1 to skip the program name; with argc 0 it adds nothing and the range is
// empty.
void KeepArguments(int argc, char** argv) { KeepArguments(std::vector<std::string>(argv + (argc > 0), argv + argc)); }

}  // namespace posix

uint8_t ArgumentCount() {
  size_t n = posix::Arguments().size();
  return static_cast<uint8_t>(n < kMaxStringLength ? n : kMaxStringLength);
}

void ArgumentText(uint8_t n, String255& text) {
  text.length = 0;
  const std::vector<std::string>& args = posix::Arguments();
  // n counts from 1; 0 or a number past the end leaves the text empty, as set above.
  if (n < 1 || n > args.size()) return;
  const std::string& arg = args[n - 1];
  // Cut before the cast to a byte: a size of 300 would otherwise wrap to 44.
  uint8_t length = static_cast<uint8_t>(arg.size() < kMaxStringLength ? arg.size() : kMaxStringLength);
  Assign(text, Text(reinterpret_cast<const uint8_t*>(arg.data()), length));
}
