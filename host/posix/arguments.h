// The command-line parameters on POSIX, kept for ArgumentCount and ArgumentText
// (machine/host_services.h), which every host on POSIX shares.
#pragma once
#include <string>
#include <vector>

namespace posix {

// The parameters that ArgumentCount and ArgumentText give from now on.
void KeepArguments(std::vector<std::string> arguments);
// The same from main's arguments, without the program name.
void KeepArguments(int argc, char** argv);

}  // namespace posix
