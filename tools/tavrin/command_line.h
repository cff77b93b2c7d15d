// The command line of `tavrin`: its three verbs, their options, and the usage text.
#pragma once
#include <string>
#include <vector>

#include "tools/tavrin/checks.h"
#include "tools/tavrin/diagnostics.h"
#include "tools/tavrin/source_text.h"
#include "tools/tavrin/text_options.h"

namespace tavrin {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitRefused = 1;  // input refused: errors in the text, a bad viewer file, I/O
inline constexpr int kExitUsage = 2;    // the command line itself is wrong

enum class Verb { Make, Check, Extract, Help, Version };

struct CommandLine {
  Verb verb = Verb::Help;
  std::string input;           // DOC for make and check, READER for extract
  std::string output;          // make's -o
  std::string viewer;          // --viewer: empty for the viewer built into tavrin
  bool dosTarget = false;      // --target dos: the built-in DOS viewer, a .COM program
  bool webTarget = false;      // --target web: the built-in web viewer, one HTML page
  bool windowsTarget = false;  // --target windows: the built-in Windows viewer, a console .exe
  Encoding encoding = Encoding::Utf8;
  TextOptions text;  // --wrap, --literal, --strict
  std::string title;
  uint8_t flag = '#';
  long margin = 0;
  long colors[3] = {0x8A, 0x1B, 0x1E};  // status, normal, highlight
  bool raw = false;                     // extract --raw
  bool options = false;                 // extract --options
};

// Reads the arguments after the program name. False with the reason in `why` for bad usage:
// no or an unknown verb, an unknown option or one that the verb does not take, a missing
// value or file, a value of the wrong form.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& command, std::string& why);

// The block options that the command line gives. Values out of range (margin, colours) and a
// title that cannot be mapped are errors at line 0, like the other refusals of a document.
BlockOptions MakeBlockOptions(const CommandLine& command, Diagnostics& diagnostics);

extern const char kUsageText[];

}  // namespace tavrin
