/*
 * Turns the program's arguments into a CommandLine, cuts the usage text down to one verb, and
 * makes the block options from the parsed result. ParseCommandLine comes first: it settles the
 * verb, looks each option up in one table, then checks the combinations, and it stops at the first
 * bad usage with the reason in a string. MakeBlockOptions works on the finished CommandLine and
 * reports to a Diagnostics instead, so one run can name several refusals. The option table also
 * tells VerbUsage which option lines to keep, so the help of a verb and the options it accepts
 * agree.
 */
#include "tools/tavrin/command_line.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

#include "tools/tavrin/markdown_input.h"
#include "tools/tavrin/text_codes.h"

namespace tavrin {

// VerbUsage cuts this text by its layout, so a new line has to keep to it: a verb at column 0 with
// a blank after it opens a description, two blanks and a dash open an option, and any other line
// that starts with a blank belongs to the one before. A line of running text must not begin with
// make, check or extract, or it would vanish from the help of the other verbs.
const char kUsageText[] =
    "usage: tavrin make DOC -o OUT [--title TEXT] [--allow none|printer|file]\n"
    "                  [--margin N] [--colors STATUS,NORMAL,HIGHLIGHT] [--cp437] [--viewer PATH]\n"
    "                  [--target NAME] [--wrap] [--literal] [--strict | --replace-missing]\n"
    "                  [--from markdown|notation] [--no-menu]\n"
    "       tavrin check DOC [--title TEXT] [--allow ...] [--margin N] [--colors ...] [--cp437]\n"
    "                  [--target ...] [--wrap] [--literal] [--strict | --replace-missing]\n"
    "                  [--from ...] [--no-menu]\n"
    "       tavrin extract READER [--raw | --options] [--cp437]\n"
    "\n"
    "make     writes OUT, a reader that shows DOC: a copy of the viewer with DOC in its block.\n"
    "check    checks DOC against the reader's limits and prints the space it uses (for a\n"
    "         POSIX or web reader, and whether a DOS reader would hold it).\n"
    "extract  prints the document of a reader in the notation (--raw: its bytes as stored;\n"
    "         --options: the make options that give the same title, flag, margin, colours).\n"
    "\n"
    "DOC is UTF-8 text (\"-\" reads standard input); --cp437 reads it as code page 437 bytes\n"
    "(and makes extract write them). Line ends may be LF, CRLF or CR. Convert a Latin-1 file\n"
    "first: iconv -f latin1 -t utf-8 doc.txt > doc-utf8.txt\n"
    "  --title TEXT     shown in the title bar, at most 79 columns (default: DOC's file name\n"
    "                   without its extension; none for standard input)\n"
    "  --allow WHAT     none (default), printer (P prints), file (P prints or exports)\n"
    "  --margin N       blank columns in front of every line, 0 to 79 (default 0)\n"
    "  --colors S,N,H   attribute bytes in hex for the status rows, the text and style runs\n"
    "                   on a colour screen (default 8A,1B,1E)\n"
    "  --viewer PATH    the viewer or reader to copy instead of the one built into tavrin\n"
    "  --target NAME    posix (default): a reader for this system, for a text of up to\n"
    "                   1048576 characters and 65000 lines, as for web: one HTML page that\n"
    "                   opens in a browser; dos: a DOS .COM reader (386 or later), for one of\n"
    "                   up to 20000 characters and 6998 lines; linux-x86-64, linux-arm64\n"
    "                   (Raspberry Pi, Termux), linux-riscv64: a reader for Linux on that\n"
    "                   processor, made on any machine, as for posix; windows: guide.exe, a\n"
    "                   reader for the Windows console (x86-64), as for posix\n"
    "  --wrap           fold lines wider than the row (80 columns less the margin) at blanks;\n"
    "                   a continuation keeps the indentation, links still find their lines,\n"
    "                   and messages name the lines and columns of DOC\n"
    "  --literal        no notation: every brace is a brace, the text shows as it is\n"
    "  --strict         refuse the characters that would be written in a nearest form\n"
    "  --replace-missing  write the characters that have no nearest form as a look-alike\n"
    "                   (a check mark as the square root sign, a star as *, a double arrow\n"
    "                   as =>) or as ?, with one warning for each character\n"
    "  --from WHAT      markdown: DOC is Markdown (the default for a name ending .md or\n"
    "                   .markdown); notation: DOC is in the notation below, whatever its name\n"
    "  --no-menu        Markdown: no menu of the sections on the first page\n"
    "\n"
    "Characters that code page 437 lacks are written in their nearest form, with a warning\n"
    "for each kind: dashes as - (an em dash as --), curly quotes as straight ones, ... for an\n"
    "ellipsis, (c) (R) TM, special spaces as blanks, zero-width characters and soft hyphens\n"
    "dropped, Latin letters without the mark that the code page lacks. Others are errors\n"
    "(--replace-missing writes them). A title takes its characters by the same rules.\n"
    "\n"
    "Notation: {b}bold{/b} {u}underline{/u} {i}italic{/i}, {@57} a link to line 57,\n"
    "{#name} an anchor on its line and {@name} a link to it, {{ a literal brace, {xHH} a\n"
    "byte in hex. A digit just before a link makes a menu entry: 1{@intro} Introduction.\n"
    "\n"
    "Markdown (CommonMark with GitHub's tables, strikethrough, autolinks and task lists):\n"
    "the first level-1 heading is the title, the top-level sections a menu (1 to 9, Alt-1 to\n"
    "Alt-9), [text](#heading) a link to a section; extract gives the notation it became.\n"
    "\n"
    "Exit codes: 0 done, 1 input refused (nothing written), 2 bad usage.\n";

namespace {

// One spelling of an option; -o and --output are two rows that ApplyValue treats alike.
struct Option {
  const char* name;
  bool takesValue;
  const char* verbs;  // letters of the verbs that take it: m(ake), c(heck), e(xtract)
};

// An option needs a row here and a branch in ApplyValue or ApplyFlag, whichever its second field
// selects. Without the row it is refused as unknown; without the branch it is accepted and does
// nothing. The letters are those of VerbLetter: "mce" lets --cp437 go with all three verbs, "e"
// keeps --raw for extract.
constexpr Option kOptions[] = {
    {"-o", true, "m"},          {"--output", true, "m"},    {"--title", true, "mc"},
    {"--allow", true, "mc"},    {"--margin", true, "mc"},   {"--colors", true, "mc"},
    {"--viewer", true, "m"},    {"--cp437", false, "mce"},  {"--raw", false, "e"},
    {"--options", false, "e"},  {"--target", true, "mc"},   {"--wrap", false, "mc"},
    {"--literal", false, "mc"}, {"--strict", false, "mc"},  {"--replace-missing", false, "mc"},
    {"--from", true, "mc"},     {"--no-menu", false, "mc"},
};

// Sets the reason for bad usage; returns false for the caller to pass on.
bool Fail(std::string& why, std::string reason) {
  why = std::move(reason);
  return false;
}

// Help and Version would come out as 'e' too. ParseCommandLine returns for both before it reads an
// option, so there the letter is that of a real command.
char VerbLetter(Verb verb) { return verb == Verb::Make ? 'm' : verb == Verb::Check ? 'c' : 'e'; }

const char* VerbName(Verb verb) { return verb == Verb::Make ? "make" : verb == Verb::Check ? "check" : "extract"; }

// Digits alone: strtol would also take a sign and leading white space of any kind.
bool ParseNumber(const std::string& text, int base, long& out) {
  // The hex test serves both bases: in base 10 an "a" passes it, but strtol then stops at once and
  // the test of `end` refuses the text. The cast is needed because isxdigit is undefined for a
  // negative char.
  if (text.empty() || !std::isxdigit(static_cast<unsigned char>(text[0]))) return false;
  char* end = nullptr;
  // Overflow needs no check of its own, since both callers cap the text at eight characters. Where
  // long has 32 bits, FFFFFFFF becomes LONG_MAX, which is still too large for a colour.
  out = std::strtol(text.c_str(), &end, base);
  return *end == '\0';
}

// Checks the form only; a value above FF passes and is refused in MakeBlockOptions. After a
// failure the colours before the bad part have already been overwritten.
bool ParseColors(const std::string& text, long (&colors)[3]) {
  size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    size_t comma = text.find(',', start);
    // A comma must follow the first two parts and none the third: "8A,1B" fails at i = 1, where no
    // comma is left, and "8A,1B,1E,07" at i = 2, where one is found.
    if ((comma == std::string::npos) != (i == 2)) return false;
    std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    // The prefix goes before the length is tested. A bare "0x" keeps it and fails in ParseNumber,
    // which stops at the x.
    if (part.size() > 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) part = part.substr(2);
    if (part.size() > 8 || !ParseNumber(part, 16, colors[i])) return false;
    start = comma + 1;
  }
  return true;
}

// An option given twice keeps its last value, as each branch overwrites the field. ParseOption
// passes only names from kOptions, so no branch is needed for an unknown one.
bool ApplyValue(const std::string& name, const std::string& value, CommandLine& c, std::string& why) {
  if (name == "-o" || name == "--output")
    c.output = value;
  else if (name == "--title")
    c.title = value, c.titleGiven = true;
  else if (name == "--viewer")
    c.viewer = value;
  else if (name == "--target") {
    // The result is stored before it is tested, so after a refused name the target is null and the
    // CommandLine must not be used.
    c.target = FindTarget(value);
    if (!c.target) return Fail(why, "--target takes " + TargetNames() + ", not '" + value + "'");
  } else if (name == "--from") {
    if (value != "markdown" && value != "notation")
      return Fail(why, "--from takes markdown or notation, not '" + value + "'");
    c.from = value == "markdown" ? InputFormat::Markdown : InputFormat::Notation;
  } else if (name == "--allow") {
    if (value == "none")
      c.flag = kFlagNone;
    else if (value == "printer")
      c.flag = kFlagPrinter;
    else if (value == "file")
      c.flag = kFlagFile;
    else
      return Fail(why, "--allow takes none, printer or file, not '" + value + "'");
  } else if (name == "--margin") {
    // Only the form counts as bad usage. A margin of 100 is accepted here and left to the limits
    // that the document is checked against.
    if (value.size() > 8 || !ParseNumber(value, 10, c.margin)) return Fail(why, "--margin takes a number");
  } else if (name == "--colors") {
    if (!ParseColors(value, c.colors)) return Fail(why, "--colors takes three hex bytes: STATUS,NORMAL,HIGHLIGHT");
  }
  return true;
}

// Each flag moves a field away from its default and no option moves it back. Flags that exclude
// each other are both set here; ParseCommandLine refuses the pair once all arguments are read, so
// their order does not matter.
void ApplyFlag(const std::string& name, CommandLine& c) {
  if (name == "--cp437")
    c.encoding = Encoding::Cp437;
  else if (name == "--raw")
    c.raw = true;
  else if (name == "--options")
    c.options = true;
  else if (name == "--wrap")
    c.text.wrap = true;
  else if (name == "--literal")
    c.text.literal = true;
  else if (name == "--strict")
    c.text.strict = true;
  else if (name == "--replace-missing")
    c.text.replaceMissing = true;
  else if (name == "--no-menu")
    c.text.menu = false;
}

// An unknown word leaves `verb` as it was. ParseCommandLine relies on this for `help WORD`:
// helpFor stays Help and the whole usage is shown.
bool ParseVerb(const std::string& word, Verb& verb) {
  if (word == "make")
    verb = Verb::Make;
  else if (word == "check")
    verb = Verb::Check;
  else if (word == "extract")
    verb = Verb::Extract;
  else if (word == "help" || word == "--help" || word == "-h")
    verb = Verb::Help;
  else if (word == "--version")
    verb = Verb::Version;
  else
    return false;
  return true;
}

// Whether a command verb is one that the option's name `name` goes with; true for a name
// that is no option of the list.
bool OptionTakenBy(const std::string& name, Verb verb) {
  // VerbUsage passes a name cut from a usage line, so an option line without a row in the table
  // shows up under each verb.
  for (const Option& option : kOptions)
    if (name == option.name) return std::string(option.verbs).find(VerbLetter(verb)) != std::string::npos;
  return true;
}

// The verb of a synopsis line ("usage: tavrin make ...", "       tavrin check ...") or of a
// description ("make     writes ..."); false for any other line.
bool LineVerb(const std::string& line, bool& synopsis, Verb& verb) {
  // Seven is the length of "usage: ", so the first line of the text is examined from its "tavrin "
  // like the indented synopsis lines.
  size_t at = line.rfind("usage: ", 0) == 0 ? 7 : line.find_first_not_of(' ');
  synopsis = at != std::string::npos && line.compare(at, 7, "tavrin ") == 0;
  std::string rest = synopsis ? line.substr(at + 7) : line;
  std::string word = rest.substr(0, rest.find(' '));
  // A description has to start at column 0, and the word needs a blank after it. An empty line is
  // just its line end, holds no blank and is turned away here.
  if ((!synopsis && at != 0) || word.size() == rest.size()) return false;
  return ParseVerb(word, verb) && verb != Verb::Help && verb != Verb::Version;
}

// Handles the option at args[i] and, when its value is a word of its own, moves i onto that word
// so that the caller's loop steps past both.
bool ParseOption(const std::vector<std::string>& args, size_t& i, CommandLine& c, std::string& why) {
  std::string name = args[i], value;
  size_t equals = name.find('=');
  // Only long names are split, at the first equals sign: "--title=a=b" gives the title "a=b",
  // while "-o=x" stays whole and is an unknown option.
  bool inlineValue = name.rfind("--", 0) == 0 && equals != std::string::npos;
  if (inlineValue) value = name.substr(equals + 1), name = name.substr(0, equals);
  for (const Option& option : kOptions) {
    if (name != option.name) continue;
    if (std::string(option.verbs).find(VerbLetter(c.verb)) == std::string::npos)
      return Fail(why, std::string(VerbName(c.verb)) + " takes no " + name);
    if (!option.takesValue) {
      // Even an empty inline value is refused, as in "--wrap=".
      if (inlineValue) return Fail(why, name + " takes no value");
      ApplyFlag(name, c);
      return true;
    }
    if (!inlineValue) {
      if (i + 1 >= args.size()) return Fail(why, name + " needs a value");
      // The next word is taken whatever it looks like, so "--title --wrap" sets the title to
      // "--wrap".
      value = args[++i];
    }
    return ApplyValue(name, value, c, why);
  }
  return Fail(why, "unknown option " + name);
}

}  // namespace

// `kept` lives across lines so that a continuation shares the fate of the line that opened it: for
// check, the --viewer line is dropped, while --wrap stays together with the two lines below it.
std::string VerbUsage(Verb verb) {
  std::string out, line;
  bool kept = true, synopsisShown = false;
  for (const char* p = kUsageText; *p != '\0'; ++p) {
    line += *p;
    // A line is judged only at its line end, so the usage text has to end with one or its last
    // line would be lost.
    if (*p != '\n') continue;
    bool synopsis = false;
    Verb owner = verb;
    if (LineVerb(line, synopsis, owner)) {
      kept = owner == verb;
      // The verb's first synopsis line opens the text as the whole usage's first line does.
      if (kept && synopsis && !synopsisShown) line = "usage: " + line.substr(line.find("tavrin "));
      synopsisShown = synopsisShown || (kept && synopsis);
    } else if (line.rfind("  -", 0) == 0) {
      // For "  --title TEXT" the next blank is at 9, and 9 - 2 = 7 characters from index 2 give
      // "--title".
      kept = OptionTakenBy(line.substr(2, line.find(' ', 2) - 2), verb);
    } else if (line[0] != ' ') {
      kept = true;  // a line of every verb, or an empty one
    }               // else a line that goes on with the one before it
    if (kept) out += line;
    line.clear();
  }
  return out;
}

// Expects a CommandLine with its defaults, since only what the arguments name is set, and leaves
// it partly filled on failure. The verb has to be first because it decides which options are
// accepted.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& c, std::string& why) {
  if (args.empty()) return Fail(why, "no command given");
  if (!ParseVerb(args[0], c.verb)) return Fail(why, "unknown command '" + args[0] + "'");
  // Version has no usage lines of its own, so `help --version` falls back to the whole usage.
  if (c.verb == Verb::Help && args.size() == 2 && ParseVerb(args[1], c.helpFor) && c.helpFor == Verb::Version)
    c.helpFor = Verb::Help;  // `help VERB` as `VERB --help`
  if (c.verb == Verb::Help || c.verb == Verb::Version) return true;
  bool filesOnly = false;  // after "--" every word is a file, one that starts with "-" too
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (!filesOnly && (a == "--help" || a == "-h" || a == "--version")) {
      // The verb is saved before it is overwritten, so `make --help` shows the usage of make. This
      // return skips the checks for a missing file or output, but a bad option further left has
      // already been refused.
      c.helpFor = c.verb;
      c.verb = a == "--version" ? Verb::Version : Verb::Help;
      return true;
    }
    if (!filesOnly && a == "--") {
      filesOnly = true;
    } else if (!filesOnly && a.size() > 1 && a[0] == '-') {
      if (!ParseOption(args, i, c, why)) return false;
    } else if (c.input.empty()) {
      // A lone "-" arrives here too, as an option needs a second character. An empty argument
      // leaves the input empty and so counts as no file.
      c.input = a;
    } else {
      return Fail(why, "one file only: '" + a + "' is one too many");
    }
  }
  if (c.input.empty()) return Fail(why, std::string(VerbName(c.verb)) + " needs a file");
  if (c.verb == Verb::Make && c.output.empty()) return Fail(why, "make needs -o OUT");
  if (c.raw && c.options) return Fail(why, "--raw and --options do not go together");
  if (c.text.strict && c.text.replaceMissing) return Fail(why, "--strict and --replace-missing do not go together");
  // Has to wait for the end of the loop, because the file name may come after the options. An
  // explicit --from outweighs the name, so notes.md with --from notation is not Markdown.
  c.text.markdown = c.from == InputFormat::Markdown || (c.from == InputFormat::ByName && IsMarkdownName(c.input));
  if (c.text.markdown && c.text.literal)
    return Fail(why,
                "--literal is for the notation; Markdown code is always literal (--from notation --literal "
                "shows a Markdown file as plain text)");
  return true;
}

namespace {
// Counts columns as TitleColumns gives them, not bytes; an empty title has width 0.
int TitleWidth(const std::vector<uint8_t>& title) {
  int width = 0;
  for (uint8_t b : title) width += TitleColumns(b);
  return width;
}
}  // namespace

std::string DefaultTitle(const std::string& input) {
  if (input == "-") return {};
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole name.
  std::string name = input.substr(input.find_last_of('/') + 1);
  size_t dot = name.find_last_of('.');
  // Only the last extension goes: "a.tar.gz" becomes "a.tar". A dot in front is part of the name,
  // so ".profile" stays whole.
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

// Goes on after an error so that a bad title and bad colours are reported together. A refused
// colour leaves its default in the options, so the result counts only when the diagnostics hold no
// error.
BlockOptions MakeBlockOptions(const CommandLine& c, Diagnostics& diagnostics) {
  BlockOptions options;
  options.flag = c.flag;
  std::string why;
  std::vector<std::string> notes;
  if (c.titleGiven) {
    // A typed title is read in the encoding of --cp437, a file name below as UTF-8 in either case.
    // An empty --title also comes this way and keeps the file name out.
    if (!MapTitle(c.title, c.encoding, c.text, options.title, notes, why))
      diagnostics.Error({}, "the title is refused: " + why);
  } else if (std::string name = DefaultTitle(c.input); !name.empty()) {
    // A file name that cannot be a title leaves the title bar empty, with a word on how to fill it.
    if (!MapTitle(name, Encoding::Utf8, c.text, options.title, notes, why) ||
        TitleWidth(options.title) > kTitleColumns) {
      // A name that is merely too wide has been mapped by now, so title and notes are filled.
      // Without the clearing the title would stay, and the notes would warn about a title not in
      // use.
      options.title.clear();
      notes.clear();
      diagnostics.Warn({}, "the file's name cannot be the title; give one with --title");
    }
    // Stays false for a typed title and after the clearing above.
    options.titleFromName = !options.title.empty();
  }
  for (const std::string& note : notes) diagnostics.Warn({}, "the title: " + note);
  options.margin = static_cast<int>(std::min<long>(c.margin, INT_MAX));  // the number typed, for its message
  const char* names[3] = {"status", "normal", "highlight"};
  // Names, slots and c.colors share one order: status, normal, highlight.
  uint8_t* slots[3] = {&options.status, &options.normal, &options.highlight};
  for (int i = 0; i < 3; ++i) {
    // ParseColors lets up to eight digits through, so 1FF arrives as 511; the cast alone would
    // silently turn it into FF.
    if (c.colors[i] > 0xFF)
      diagnostics.Error({}, std::string("the ") + names[i] + " colour must be 00 to FF (an attribute byte)");
    else
      *slots[i] = static_cast<uint8_t>(c.colors[i]);
  }
  return options;
}

}  // namespace tavrin
