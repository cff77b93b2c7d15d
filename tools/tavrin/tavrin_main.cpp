// tavrin: makes readers, checks documents, and gives a reader's document back.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "codepage/utf8.h"
#include "tools/tavrin/command_line.h"
#include "tools/tavrin/embedded_viewer.h"
#include "tools/tavrin/extract.h"
#include "tools/tavrin/file_io.h"
#include "tools/tavrin/generator.h"
#include "tools/tavrin/message_text.h"
#include "tools/tavrin/reader_image.h"
#include "tools/tavrin/text_codes.h"
#include "tools/tavrin/viewer_program.h"
#include "tools/tavrin/web_page.h"

#ifndef TAVRIN_VERSION
#define TAVRIN_VERSION "unknown"
#endif

namespace tavrin {
namespace {

// A line for the user's terminal, with what it quotes made harmless.
void Say(FILE* stream, const std::string& line) {
  std::fprintf(stream, "%s\n", ShownSafely(line, LocaleIsUtf8()).c_str());
}

int Refuse(const std::string& message) {
  Say(stderr, "tavrin: " + message);
  return kExitRefused;
}

// The exit code once the standard output has been handed on: a failed write (a full disk, a
// closed output) is reported, so that no lost output passes for success. A reader of a pipe
// that went away ends the program quietly through SIGPIPE, as it ends a pager.
int FinishOutput(int code) {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return code;
  return Refuse(std::string("cannot write the standard output: ") + std::strerror(errno));
}

// Prints the diagnostics in the order of their places, those of the options first, up to a
// screenful or two.
void Print(const std::string& file, const Diagnostics& diagnostics) {
  std::vector<Diagnostic> list = diagnostics.List();
  std::stable_sort(list.begin(), list.end(), [](const Diagnostic& a, const Diagnostic& b) {
    return a.pos.line != b.pos.line ? a.pos.line < b.pos.line : a.pos.column < b.pos.column;
  });
  constexpr size_t kShown = Diagnostics::kKept;  // a file that is not text at all would give thousands
  for (size_t i = 0; i < list.size() && i < kShown; ++i) Say(stderr, FormatDiagnostic(file, list[i]));
  if (diagnostics.Count() > kShown)
    Say(stderr, file + ": " + std::to_string(diagnostics.Count() - kShown) + " more not shown");
}

// The document's text made and checked, with every error and warning printed; nullopt when
// the file cannot be read.
std::optional<MadeText> MakeCheckedText(const CommandLine& c, const BlockOptions& options, Diagnostics& diagnostics) {
  std::string source, why;
  if (!ReadWholeFile(c.input, kMaxDocumentBytes, source, why)) {
    Refuse(why);
    return std::nullopt;
  }
  TextOptions text = c.text;
  text.dos = c.target->kind == ProgramKind::DosCom;
  MadeText made = MakeText(source, c.encoding, options, diagnostics, text);
  Print(c.input == "-" ? "<stdin>" : c.input, diagnostics);
  return made;
}

bool LoadViewer(const CommandLine& c, std::vector<uint8_t>& image, std::string& why) {
  if (c.viewer.empty()) return LoadTargetViewer(*c.target, ViewerDirs(), image, why);
  std::string bytes;
  if (!ReadWholeFile(c.viewer, kMaxReaderBytes, bytes, why)) return false;
  image.assign(bytes.begin(), bytes.end());
  return true;
}

// Whether an ELF viewer's processor is the target's; a viewer named for posix may be of any
// processor of the table, which is said when it is not this machine's.
bool CheckMachine(const CommandLine& c, const std::string& viewer, uint16_t machine, std::string& why) {
  if (c.target->machine == 0) {
    if (machine != ThisMachine())
      if (const Target* other = TargetOfMachine(machine))
        Say(stderr, "tavrin: " + viewer + " is a viewer for " + MachineName(machine) + ": " + c.output +
                        " is a reader for " + other->name);
    return true;
  }
  if (machine == c.target->machine) return true;
  const Target* other = TargetOfMachine(machine);
  why = "this is a viewer for " + (other ? std::string(other->name) : MachineName(machine)) + ", not for " +
        c.target->name;
  return false;
}

int RunMake(const CommandLine& c) {
  Diagnostics diagnostics;
  BlockOptions options = MakeBlockOptions(c, diagnostics);
  std::optional<MadeText> made = MakeCheckedText(c, options, diagnostics);
  if (!made || diagnostics.HasErrors()) return kExitRefused;
  if (c.input != "-" && SameFile(c.input, c.output)) return Refuse("OUT is the input file; name another one");
  std::vector<uint8_t> image;
  std::string why;
  if (!LoadViewer(c, image, why)) return Refuse(why);
  std::string viewer = !c.viewer.empty()                       ? c.viewer
                       : BuiltInOf(*c.target) != BuiltIn::None ? std::string("the built-in viewer")
                                                               : std::string("the viewer for ") + c.target->name;
  uint16_t machine = 0;
  if (!MakeReader(image, c.target->kind, made->text, options, why, &machine)) return Refuse(viewer + ": " + why);
  if (c.target->kind == ProgramKind::Elf && IsElfProgram(image) && !CheckMachine(c, viewer, machine, why))
    return Refuse(viewer + ": " + why);
  if (!WriteOutputAtomically(c.output, image, c.target->kind != ProgramKind::WebPage, why)) return Refuse(why);
  return kExitSuccess;
}

int RunCheck(const CommandLine& c) {
  Diagnostics diagnostics;
  BlockOptions options = MakeBlockOptions(c, diagnostics);
  std::optional<MadeText> made = MakeCheckedText(c, options, diagnostics);
  if (!made || !made->isText) return kExitRefused;
  const Usage& u = made->usage;
  int columns = kRowColumns - std::clamp(options.margin, 0, kMaxMargin);
  // Counted against the limits of the target's reader; for any other reader a second line
  // says whether a DOS reader, which holds only the block, would take the text too.
  bool dos = c.target->kind == ProgramKind::DosCom;
  int maxCharacters = dos ? kDocTextSize : kLargerTextSize;
  int maxLines = dos ? kMaxLines : kLargerMaxLines;
  std::string line = c.input + ": " + std::to_string(u.characters) + " of " + std::to_string(maxCharacters) +
                     " characters, " + std::to_string(u.lines) + " of " + std::to_string(maxLines) + " lines";
  line += ", widest line " + std::to_string(u.widest) + " of " + std::to_string(columns) + " columns";
  if (u.widestLine > 0) line += " (line " + std::to_string(u.widestLine) + ")";
  Say(stdout, line);
  if (!dos)
    Say(stdout, c.input + ": a DOS reader would " + (u.larger ? "not" : "also") + " hold it (" +
                    std::to_string(kDocTextSize) + " characters, " + std::to_string(kMaxLines) + " lines)");
  return FinishOutput(diagnostics.HasErrors() ? kExitRefused : kExitSuccess);
}

bool WriteOut(const std::string& bytes) { return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size(); }

int RunExtract(const CommandLine& c) {
  std::string bytes, why;
  if (!ReadWholeFile(c.input, kMaxReaderBytes, bytes, why)) return Refuse(why);
  std::vector<uint8_t> image(bytes.begin(), bytes.end());
  if (IsWebPage(image)) {
    std::optional<WebPage> page = SplitWebPage(image, why);
    if (!page) return Refuse(c.input + ": " + why);
    image = std::move(page->block);
  }
  std::optional<size_t> start = FindBlock(image, why);
  if (!start) return Refuse(c.input + ": " + why);
  StoredDocument stored = ReadBlock(image, *start);
  Extracted extracted = ExtractDocument(stored, c.encoding);
  bool written;
  if (c.raw)
    written = WriteOut(std::string(stored.text.begin(), stored.text.end()));
  else if (c.options)
    written = WriteOut(MakeOptions(extracted) + "\n");
  else
    written = WriteOut(extracted.notation);
  if (!written) return Refuse(std::string("cannot write the standard output: ") + std::strerror(errno));
  return FinishOutput(kExitSuccess);
}

int Run(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  CommandLine command;
  std::string why;
  // The reason and where to read on: the whole usage would scroll the reason off a small window.
  if (!ParseCommandLine(args, command, why)) {
    Say(stderr, "tavrin: " + why);
    std::fputs("see tavrin --help\n", stderr);
    return kExitUsage;
  }
  switch (command.verb) {
    case Verb::Make: return RunMake(command);
    case Verb::Check: return RunCheck(command);
    case Verb::Extract: return RunExtract(command);
    case Verb::Version: std::fputs("Tavrin " TAVRIN_VERSION " generator\n", stdout); return FinishOutput(kExitSuccess);
    case Verb::Help: break;
  }
  std::fputs(command.helpFor == Verb::Help ? kUsageText : VerbUsage(command.helpFor).c_str(), stdout);
  return FinishOutput(kExitSuccess);
}

}  // namespace
}  // namespace tavrin

// Under a memory limit, an input near the bound can need more than is given: that is said, with
// the exit code of a refused input, and nothing is written, never an abort.
int main(int argc, char** argv) {
  std::signal(SIGXFSZ, SIG_IGN);  // a write past the file-size limit fails with EFBIG and is reported
  try {
    return tavrin::Run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("tavrin: not enough memory for this input; nothing was written\n", stderr);
    return tavrin::kExitRefused;
  }
}
