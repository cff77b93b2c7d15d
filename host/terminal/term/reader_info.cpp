// The reader's name, help and version. The title comes from the document block as the title
// bar shows it: the header line without its flag, tabs as blanks.
#include "host/terminal/term/reader_info.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "codepage/shown_text.h"
#include "codepage/utf8.h"
#include "document/document_block.h"
#include "host/terminal/term/glyphs.h"
#include "host/terminal/term/palette.h"

#ifndef TAVRIN_VERSION
// Used when the build defines no version of its own; --version then prints "Tavrin unknown
// reader".
#define TAVRIN_VERSION "unknown"
#endif

namespace terminal {
namespace {

// Stands in messages until SetProgramName finds a usable name, and is never replaced by an empty
// one.
std::string gProgramName = "reader";

// The header line's text; empty when the document has no header line.
std::string DocumentTitle(bool utf8) {
  const DocumentBlock& block = Block();
  // Positions count from 1, so position p is DocText[p - 1] and `end` itself is still read.
  uint16_t end = static_cast<uint16_t>(DocLength() - 1);  // the last position of the text
  uint8_t flag = block.DocText[0];
  std::string title;
  // Without one of these three flags the first line is ordinary text, and VersionText prints "(no
  // title)" for the empty result.
  if (flag != '#' && flag != 'f' && flag != 'p') return title;
  // Starts at 2 to step over the flag in position 1. For "#Ab" and a CR it takes positions 2 and 3
  // and stops at 4, so the title is "Ab".
  for (uint16_t position = 2; position <= end && block.DocText[position - 1] != kCR; ++position) {
    uint8_t c = block.DocText[position - 1];
    // The tab is replaced before the lookup, which would otherwise return the glyph of the tab's
    // own code. One character may give several bytes, hence the append by length.
    const Glyph& g = GlyphOf(c == kTab ? ' ' : c, utf8);
    title.append(g.bytes, g.length);
  }
  return title;
}

// A failed write (a full disk, a closed output) is said, so that no lost text passes for
// success.
void WriteAndExit(const std::string& text) {
  // A full count only means that stdio took the bytes; they may still be in its buffer.
  bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  // The flush stands first in the condition so that it runs even after a short write. It brings
  // out errors that buffering held back, and only both successes together give exit code 0.
  if (std::fflush(stdout) == 0 && written) std::exit(0);
  std::fprintf(stderr, "%s: cannot write the standard output: %s\n", gProgramName.c_str(), std::strerror(errno));
  std::exit(1);
}

}  // namespace

void SetProgramName(const char* path) {
  // argv[0] may be null when a program is started with no arguments at all, and a std::string
  // cannot be built from null.
  std::string name = path != nullptr ? path : "";
  while (!name.empty() && name.back() == '/') name.pop_back();
  // Trailing slashes have to be gone by now, or "guide/" would be cut to nothing. "/usr/bin/guide"
  // has its last slash at 8, so 9 characters go and "guide" stays.
  size_t slash = name.rfind('/');
  if (slash != std::string::npos) name.erase(0, slash + 1);
  // A path that is empty or only slashes leaves the earlier name in place.
  if (!name.empty()) gProgramName = ShownSafely(name, LocaleIsUtf8());  // a name with controls (exec -a) is shown
}

// The reference is to the one shared string, so a later SetProgramName changes what its holder
// sees.
const std::string& ProgramName() { return gProgramName; }

// Apart from the program's name this is fixed text. The adapter and palette names and the exit
// codes are written out by hand, so a change to those settings or codes has to be made here too.
std::string HelpText(const std::string& program) {
  return "usage: " + program +
         " [0..18 | --help | --version]\n"
         "\n"
         "Shows its document full screen on the terminal. A number from 0 to 18 picks one of\n"
         "the colour schemes; any other single word prints \"Valid colours 0..18\" and ends.\n"
         "\n"
         "Keys:\n"
         "  Down, Space / Up      one line down / up\n"
         "  PgDn / PgUp           next / previous page\n"
         "  Home / End            the start / the end\n"
         "  F / R                 find a text / find it again\n"
         "  1 to 9                a menu entry on the page\n"
         "  Alt-1 to Alt-9        the document's first nine links; Alt-0 its menu\n"
         "  F1                    the help box\n"
         "  P                     print or export, when the document allows it\n"
         "  Esc                   leave; Ctrl-C ends at once, Ctrl-Z suspends\n"
         "\n"
         "Environment:\n"
         "  TAVRIN_LPT1     the printer device or file, or |command to hand each print run\n"
         "                  to a command such as lp (default: the first of /dev/usb/lp0 and\n"
         "                  /dev/lp0 that exists, else the print spooler's default printer)\n"
         "  TAVRIN_ADAPTER  the emulated display adapter: mda, cga, ega or vga\n"
         "  TAVRIN_PALETTE  terminal: the terminal's own 16 colours instead of the VGA\n"
         "                  palette's shades (24-bit or 256 colours where it has them)\n"
         "  COLORTERM       truecolor or 24bit: the terminal shows 24-bit colours; so do\n"
         "                  xterm, VTE 0.36 on and Konsole on an xterm type, which say so in\n"
         "                  XTERM_VERSION, VTE_VERSION and KONSOLE_VERSION (not inside tmux\n"
         "                  or screen); on 8 colours the status rows are in reverse video\n"
         "  NO_COLOR        when set and not empty, the monochrome display\n"
         "  TERM            the terminal type; a terminal of 24 rows shows the title bar's\n"
         "                  text as its own title where it keeps a title stack to give the\n"
         "                  old one back (xterm's types, and tmux: its types or TMUX set)\n"
         "\n"
         "When the output is not a terminal (a pipe or a file), or TERM is unset or dumb, the\n"
         "reader writes its document as plain text and ends with exit code 0.\n"
         "\n"
         "Exit codes: 0 done, 1 plain text that could not be written, 2 a refused parameter or\n"
         "setting, 255 Ctrl-C.\n";
}

std::string VersionText(bool utf8) {
  std::string title = DocumentTitle(utf8);
  // The first literal is made a std::string because two plain literals or pointers cannot be
  // joined with +.
  return std::string("Tavrin ") + TAVRIN_VERSION + " reader\n" + "Document: " + (title.empty() ? "(no title)" : title) +
         "\n";
}

// Returns only when there is nothing to answer, since WriteAndExit ends the process. "--help
// --version" is two parameters and falls through to the caller.
void AnswerHelpOrVersion(const std::vector<std::string>& args) {
  if (args.size() != 1) return;
  // SetProgramName has to run before this, or the usage line names the default program.
  if (args[0] == "--help" || args[0] == "-h") WriteAndExit(HelpText(gProgramName));
  if (args[0] == "--version") WriteAndExit(VersionText(LocaleIsUtf8()));
}

pc::Adapter AdapterSetting(bool colors, std::string& refusal) {
  pc::Adapter adapter = colors ? pc::Adapter::Vga : pc::Adapter::Mda;
  const char* forced = std::getenv("TAVRIN_ADAPTER");
  // The tests run left to right, so the parser is given only a value that is set and not empty;
  // otherwise the default chosen from `colors` stands.
  if (forced != nullptr && *forced != '\0' && !pc::ParseAdapterName(forced, adapter))
    refusal = std::string("TAVRIN_ADAPTER=") + forced + " is not an adapter: use mda, cga, ega or vga";
  // The adapter alone does not tell whether the setting was refused; the caller has to look at
  // `refusal`.
  return adapter;
}

bool TerminalColorsSetting(std::string& refusal) {
  const char* asked = std::getenv("TAVRIN_PALETTE");
  bool terminalColors = false;
  // An unset variable reaches the parser as null, unlike in AdapterSetting. The parser has to
  // accept it, because the refusal below appends `asked`, which must not be null there.
  if (!ParsePaletteName(asked, terminalColors))
    refusal = std::string("TAVRIN_PALETTE=") + asked + " is not a palette: use vga or terminal";
  return terminalColors;
}

}  // namespace terminal
