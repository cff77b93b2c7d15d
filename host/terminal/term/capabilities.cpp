// Terminfo through libtinfo: setupterm for the entry, tigetstr/tigetnum/tigetflag for what
// it says; parameters are filled in by the host's own FillParameters, and by tiparm only for
// the rare forms it leaves. Padding ($<n>) is removed: the terminals of today need none and
// the presenter writes bytes, not timed output.
#include "host/terminal/term/capabilities.h"

#include <curses.h>
#include <term.h>

#include "host/terminal/term/term_format.h"

namespace terminal {
namespace {

// Copies s without its $<...> marks: "\x1b[K$<3>" comes out as "\x1b[K". A "$<" that no '>' closes
// is kept as ordinary text.
std::string WithoutPadding(const char* s) {
  std::string out;
  for (const char* p = s; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = p + 2;
      while (*end && *end != '>') ++end;
      if (*end == '>') {
        // This leaves p on the '>', and the loop's own ++p then steps past it.
        p = end;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

// tigetstr answers null for an absent or cancelled string and -1 for a name that is no string
// capability. Both become the empty string, which stands for "the terminal cannot do this" in the
// rest of the code. The result is a copy, so it outlives the terminfo entry it came from.
std::string String(const char* name) {
  char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  return WithoutPadding(s);
}

// tigetnum's negative answers (absent, or not a number) become 0, so 0 means "not given".
int Number(const char* name) {
  int n = tigetnum(name);
  return n < 0 ? 0 : n;
}

// tigetflag gives -1 for a name that is no flag, which would count as true without the comparison.
bool Flag(const char* name) { return tigetflag(name) > 0; }

// metaOn saves the terminal's private mode before setting it, so that metaRestore brings back the
// user's setting instead of forcing one. The restore relies on metaOn having been sent first.
void SetXtermMeta(Capabilities& c) {
  c.metaOn = "\x1b[?1036s\x1b[?1036h";
  c.metaRestore = "\x1b[?1036r";
}

struct KeyCapability {
  const char* name;
  pc::NamedKey key;
};

constexpr KeyCapability kKeyCapabilities[] = {
    {"kcuu1", pc::NamedKey::Up},    {"kcud1", pc::NamedKey::Down},   {"kcub1", pc::NamedKey::Left},
    {"kcuf1", pc::NamedKey::Right}, {"khome", pc::NamedKey::Home},   {"kend", pc::NamedKey::End},
    {"kpp", pc::NamedKey::PgUp},    {"knp", pc::NamedKey::PgDn},     {"kich1", pc::NamedKey::Ins},
    {"kdch1", pc::NamedKey::Del},   {"kf1", pc::NamedKey::F1},       {"kf2", pc::NamedKey::F2},
    {"kf3", pc::NamedKey::F3},      {"kf4", pc::NamedKey::F4},       {"kf5", pc::NamedKey::F5},
    {"kf6", pc::NamedKey::F6},      {"kf7", pc::NamedKey::F7},       {"kf8", pc::NamedKey::F8},
    {"kf9", pc::NamedKey::F9},      {"kf10", pc::NamedKey::F10},     {"kf11", pc::NamedKey::F11},
    {"kf12", pc::NamedKey::F12},    {"kcbt", pc::NamedKey::BackTab}, {"kent", pc::NamedKey::KeypadEnter},
};

// Fills each field from the terminfo name beside it; a string the entry lacks leaves its field
// empty. A further string capability needs a row in this table to be read.
void ReadStrings(Capabilities& c) {
  struct {
    std::string* field;
    const char* name;
  } strings[] = {
      {&c.cup, "cup"},     {&c.csr, "csr"},     {&c.ind, "ind"},     {&c.indn, "indn"}, {&c.ri, "ri"},
      {&c.rin, "rin"},     {&c.il1, "il1"},     {&c.il, "il"},       {&c.dl1, "dl1"},   {&c.dl, "dl"},
      {&c.sgr0, "sgr0"},   {&c.setaf, "setaf"}, {&c.setab, "setab"}, {&c.setf, "setf"}, {&c.setb, "setb"},
      {&c.bold, "bold"},   {&c.blink, "blink"}, {&c.rev, "rev"},     {&c.smul, "smul"}, {&c.civis, "civis"},
      {&c.cnorm, "cnorm"}, {&c.smcup, "smcup"}, {&c.rmcup, "rmcup"}, {&c.smkx, "smkx"}, {&c.rmkx, "rmkx"},
      {&c.rmam, "rmam"},   {&c.smam, "smam"},   {&c.el, "el"},       {&c.ech, "ech"},   {&c.clear, "clear"},
      {&c.bel, "bel"},     {&c.hpa, "hpa"},     {&c.vpa, "vpa"},     {&c.cuf, "cuf"},   {&c.cuf1, "cuf1"},
      {&c.cub, "cub"},     {&c.cub1, "cub1"},   {&c.cud1, "cud1"},   {&c.cr, "cr"},     {&c.home, "home"},
      {&c.tsl, "tsl"},     {&c.fsl, "fsl"},     {&c.dsl, "dsl"},     {&c.rep, "rep"},
  };
  for (auto& s : strings) *s.field = String(s.name);
}

}  // namespace

// On failure caps is left as it was and only error is set; on success caps is replaced as a whole.
// A null term lets setupterm take the type from the environment's TERM.
bool LoadCapabilities(const char* term, Capabilities& caps, std::string& error) {
  int status = 0;
  // setupterm puts its new entry in cur_term, so the old one is remembered here to be freed at the
  // end.
  TERMINAL* previous = cur_term;
  // Given a status pointer, setupterm returns its failure; with null it would print a message and
  // end the program.
  if (setupterm(term, -1, &status) != OK) {
    error = status == 0 ? "no terminfo entry for this terminal type" : "no terminfo database";
    return false;
  }
  // Starts from an empty record, because the keys below are appended and would otherwise pile up
  // on a second load.
  caps = Capabilities{};
  caps.name = term != nullptr ? term : "";
  caps.colors = Number("colors");
  caps.screenLines = Number("lines");
  caps.screenColumns = Number("cols");
  caps.bce = Flag("bce");
  caps.autoMargins = Flag("am");
  caps.lateWrap = Flag("xenl");
  // RGB is a flag or a number (bits per colour) in the entries that have it; Tc is tmux's.
  caps.directColor = Flag("RGB") || Number("RGB") > 0 || !String("RGB").empty() || Flag("Tc");
  ReadStrings(caps);
  // XT is the extended flag of the xterm family; entries older than it are named xterm.
  // tmux keeps xterm's title stack as well, for the pane's title.
  bool xterm = Flag("XT") || caps.name.rfind("xterm", 0) == 0;
  // rfind from position 0 can match only at the start of the name: "tmux-256color" counts,
  // "my-tmux" does not. The tmux names get the title but not the meta strings.
  caps.xtermTitle = xterm || caps.name.rfind("tmux", 0) == 0;
  if (xterm) SetXtermMeta(caps);
  for (const KeyCapability& k : kKeyCapabilities) {
    std::string bytes = String(k.name);
    if (!bytes.empty()) caps.keys.push_back(KeyString{bytes, k.key});
  }
  // setupterm may hand back the entry already in use, and freeing that would leave cur_term
  // dangling. The strings in caps are copies and stay valid.
  if (previous != nullptr && previous != cur_term) del_curterm(previous);
  return true;
}

// Fills the record from constants, with no terminfo call, so it works where no database exists.
// Fields not set here keep their defaults.
Capabilities BuiltInXterm(const char* term) {
  Capabilities c;
  c.name = term != nullptr ? term : "";
  c.colors = 16;
  c.bce = c.autoMargins = c.lateWrap = c.xtermTitle = true;
  SetXtermMeta(c);
  // %i adds one to both parameters, since callers count from 0 and the terminal from 1: row 0,
  // column 4 becomes "\x1b[1;5H".
  c.cup = "\x1b[%i%p1%d;%p2%dH", c.csr = "\x1b[%i%p1%d;%p2%dr", c.home = "\x1b[H", c.clear = "\x1b[H\x1b[2J";
  // ind and ri scroll only with the cursor on the bottom or top row of the scroll region; indn and
  // rin do not depend on the cursor.
  c.ind = "\n", c.indn = "\x1b[%p1%dS", c.ri = "\x1bM", c.rin = "\x1b[%p1%dT";
  c.il1 = "\x1b[L", c.il = "\x1b[%p1%dL", c.dl1 = "\x1b[M", c.dl = "\x1b[%p1%dM";
  c.sgr0 = "\x1b[m", c.bold = "\x1b[1m", c.blink = "\x1b[5m", c.rev = "\x1b[7m", c.smul = "\x1b[4m";
  // Colours 0 to 7 are written as 3n and 8 to 15 as 9(n-8): 3 gives "\x1b[33m", 12 gives
  // "\x1b[94m". setab does the same with 4 and 10, so 12 gives "\x1b[104m".
  c.setaf = "\x1b[%?%p1%{8}%<%t3%p1%d%e9%p1%{8}%-%d%;m";
  c.setab = "\x1b[%?%p1%{8}%<%t4%p1%d%e10%p1%{8}%-%d%;m";
  // smcup also pushes the title on the terminal's stack and rmcup pops it, so the two must be sent
  // as a pair.
  c.civis = "\x1b[?25l", c.cnorm = "\x1b[?25h", c.smcup = "\x1b[?1049h\x1b[22;0;0t",
  c.rmcup = "\x1b[?1049l\x1b[23;0;0t";
  c.smkx = "\x1b[?1h\x1b=", c.rmkx = "\x1b[?1l\x1b>", c.rmam = "\x1b[?7l", c.smam = "\x1b[?7h";
  // hpa and vpa are positions and carry %i; ech, cuf and cub take counts, which go out unchanged.
  c.el = "\x1b[K", c.ech = "\x1b[%p1%dX", c.bel = "\a", c.hpa = "\x1b[%i%p1%dG", c.vpa = "\x1b[%i%p1%dd";
  c.cuf = "\x1b[%p1%dC", c.cuf1 = "\x1b[C", c.cub = "\x1b[%p1%dD", c.cub1 = "\b", c.cud1 = "\n", c.cr = "\r";
  // Keys in keypad-transmit mode; the decoder reads the plain CSI forms by their grammar.
  c.keys = {
      {"\x1bOA", pc::NamedKey::Up},      {"\x1bOB", pc::NamedKey::Down},        {"\x1bOC", pc::NamedKey::Right},
      {"\x1bOD", pc::NamedKey::Left},    {"\x1bOH", pc::NamedKey::Home},        {"\x1bOF", pc::NamedKey::End},
      {"\x1b[1~", pc::NamedKey::Home},   {"\x1b[4~", pc::NamedKey::End},        {"\x1b[5~", pc::NamedKey::PgUp},
      {"\x1b[6~", pc::NamedKey::PgDn},   {"\x1b[2~", pc::NamedKey::Ins},        {"\x1b[3~", pc::NamedKey::Del},
      {"\x1bOP", pc::NamedKey::F1},      {"\x1bOQ", pc::NamedKey::F2},          {"\x1bOR", pc::NamedKey::F3},
      {"\x1bOS", pc::NamedKey::F4},      {"\x1b[15~", pc::NamedKey::F5},        {"\x1b[17~", pc::NamedKey::F6},
      {"\x1b[18~", pc::NamedKey::F7},    {"\x1b[19~", pc::NamedKey::F8},        {"\x1b[20~", pc::NamedKey::F9},
      {"\x1b[21~", pc::NamedKey::F10},   {"\x1b[23~", pc::NamedKey::F11},       {"\x1b[24~", pc::NamedKey::F12},
      {"\x1b[Z", pc::NamedKey::BackTab}, {"\x1bOM", pc::NamedKey::KeypadEnter},
  };
  return c;
}

// Fills in a capability's parameters. An empty result means it cannot be used: it is absent, was
// refused, or tiparm failed.
std::string Param(const std::string& capability, int p1, int p2) {
  if (capability.empty()) return {};
  std::string out;
  switch (FillParameters(capability, p1, p2, out)) {
    case Filled::Done: return out.find("$<") == std::string::npos ? out : WithoutPadding(out.c_str());
    case Filled::Refused: return {};
    case Filled::Unsupported: break;
  }
  // tiparm is variadic and reads its arguments as the string directs, so a string that does not
  // suit two ints must be dropped before the call.
  if (UnsafeParameters(capability) != nullptr) return {};
  const char* filled = tiparm(capability.c_str(), p1, p2);
  // tiparm's result lies in a buffer of the library that later calls reuse, so it is copied at
  // once.
  return filled != nullptr ? WithoutPadding(filled) : std::string();
}

// Returns the first objection in the table's order as "name: reason", or an empty string when
// there is none. The table refers to the strings in caps and copies nothing.
std::string UnsafeCapability(const Capabilities& caps) {
  struct {
    const std::string& text;
    const char* name;
  } parameterised[] = {
      {caps.cup, "cup"},   {caps.csr, "csr"},   {caps.indn, "indn"},   {caps.rin, "rin"},
      {caps.il, "il"},     {caps.dl, "dl"},     {caps.setaf, "setaf"}, {caps.setab, "setab"},
      {caps.setf, "setf"}, {caps.setb, "setb"}, {caps.hpa, "hpa"},     {caps.vpa, "vpa"},
      {caps.cuf, "cuf"},   {caps.cub, "cub"},   {caps.ech, "ech"},     {caps.tsl, "tsl"},
  };
  for (const auto& c : parameterised)
    if (const char* why = UnsafeParameters(c.text)) return std::string(c.name) + ": " + why;
  return {};
}

// Foreground and background must come from the same pair: setaf with only setb gives None. An
// entry with 256 colours gives Sixteen, one with 8 gives Eight, and one that names no number
// counts as 0 and gives None.
ColorDepth DepthOf(const Capabilities& caps) {
  bool canSet = (!caps.setaf.empty() && !caps.setab.empty()) || (!caps.setf.empty() && !caps.setb.empty());
  if (!canSet || caps.colors < 8) return ColorDepth::None;
  return caps.colors >= 16 ? ColorDepth::Sixteen : ColorDepth::Eight;
}

}  // namespace terminal
