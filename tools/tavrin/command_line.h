// The command line of `tavrin`: its three verbs, their options, and the usage text.
#pragma once
#include <string>
#include <vector>

#include "tools/tavrin/checks.h"
#include "tools/tavrin/diagnostics.h"
#include "tools/tavrin/source_text.h"
#include "tools/tavrin/targets.h"
#include "tools/tavrin/text_options.h"

namespace tavrin {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitRefused = 1;  // input refused: errors in the text, a bad viewer file, I/O
inline constexpr int kExitUsage = 2;    // the command line itself is wrong

enum class Verb { Make, Check, Extract, Help, Version };

// How DOC is read: Markdown for a name ending .md or .markdown unless --from says.
enum class InputFormat { ByName, Markdown, Notation };

struct CommandLine {
  Verb verb = Verb::Help;
  std::string input;                      // DOC for make and check, READER for extract
  std::string output;                     // make's -o
  std::string viewer;                     // --viewer: empty for the viewer built into tavrin
  const Target* target = &PosixTarget();  // --target: the machine the reader is for
  Encoding encoding = Encoding::Utf8;
  TextOptions text;  // --wrap, --literal, --strict, --no-menu; Markdown or not
  InputFormat from = InputFormat::ByName;
  std::string title;        // --title
  bool titleGiven = false;  // without --title the title is the input file's name
  uint8_t flag = '#';
  long margin = 0;
  long colors[3] = {0x8A, 0x1B, 0x1E};  // status, normal, highlight
  bool raw = false;                     // extract --raw
  bool options = false;                 // extract --options
  Verb helpFor = Verb::Help;            // the verb whose usage --help shows; Help: the whole usage
};

// Reads the arguments after the program name. False with the reason in `why` for bad usage:
// no or an unknown verb, an unknown option or one that the verb does not take, a missing
// value or file, a value of the wrong form.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& command, std::string& why);

// The block options that the command line gives. Values out of range (margin, colours) and a
// title that cannot be mapped are errors at line 0, like the other refusals of a document.
BlockOptions MakeBlockOptions(const CommandLine& command, Diagnostics& diagnostics);

// The title of a document made without --title: its file's name without the directory and
// the extension ("guide" for docs/guide.txt); none for standard input.
std::string DefaultTitle(const std::string& input);

extern const char kUsageText[];

// The usage text for one verb: the whole text without the lines of the other verbs (their
// synopses, their descriptions) and of the options the verb does not take.
std::string VerbUsage(Verb verb);

}  // namespace tavrin
