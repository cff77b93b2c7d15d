// What a reader says of itself: the name it was started by, for its messages, and its
// answers to --help and --version; and the settings from the environment that every reader
// with a screen takes (the terminal's, the Windows console's).
#pragma once
#include <string>
#include <vector>

#include "host/pc/emulated_pc.h"

namespace terminal {

// Keeps the base name of the program's path (argv[0]), its control characters and stray
// bytes named as the generator names them (U+001B, \xFF): a message never carries them.
void SetProgramName(const char* path);
// The name the program was started by, as its messages begin: "guide".
const std::string& ProgramName();

// The --help text: the parameter, the keys, the settings from the environment, plain text.
std::string HelpText(const std::string& program);
// The --version text: the Tavrin version and the document's title as glyphs of this
// locale (UTF-8 characters, or ASCII stand-ins).
std::string VersionText(bool utf8);

// A single parameter --help (or -h) or --version is answered on the standard output and ends the
// program with exit code 0; any other parameters are left as they are.
void AnswerHelpOrVersion(const std::vector<std::string>& args);

// A setting's value that names nothing leaves the message that refuses it in `refusal`
// (which is left as it is otherwise), to be said before anything is drawn.
// TAVRIN_ADAPTER: the adapter it names; unset or empty, VGA with colours and MDA without.
pc::Adapter AdapterSetting(bool colors, std::string& refusal);
// TAVRIN_PALETTE: true for `terminal` (the terminal's own 16 colours); false for `vga` or none.
bool TerminalColorsSetting(std::string& refusal);

}  // namespace terminal
