// Terminfo through libtinfo: setupterm for the entry, tigetstr/tigetnum/tigetflag for what
// it says, tiparm to fill in parameters. Padding ($<n>) is removed: the terminals of today
// need none and the presenter writes bytes, not timed output.
#include "host/terminal/capabilities.h"

#include <curses.h>
#include <term.h>

namespace terminal {
namespace {

// Copies the string without its $<...> groups: "ab$<5>c" becomes "abc". A "$<" that no ">" follows
// is no padding and stays, so "ab$<5" comes back whole.
std::string WithoutPadding(const char* s) {
  std::string out;
  for (const char* p = s; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = p + 2;
      while (*end && *end != '>') ++end;
      if (*end == '>') {
        // The loop's own step then moves past the ">".
        p = end;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

std::string String(const char* name) {
  char* s = tigetstr(name);
  // tigetstr answers null for a capability the entry lacks and -1 for a name that is not a string
  // capability. Both become an empty string, which the rest of the code reads as "not there".
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  return WithoutPadding(s);
}

int Number(const char* name) {
  // Negative answers stand for an absent number or a name that is not numeric; both count as 0.
  int n = tigetnum(name);
  return n < 0 ? 0 : n;
}

// The test is for more than 0 because tigetflag answers -1 for a name that is not a flag.
bool Flag(const char* name) { return tigetflag(name) > 0; }

struct KeyCapability {
  const char* name;
  NamedKey key;
};

constexpr KeyCapability kKeyCapabilities[] = {
    {"kcuu1", NamedKey::Up},   {"kcud1", NamedKey::Down}, {"kcub1", NamedKey::Left},
    {"kcuf1", NamedKey::Right}, {"khome", NamedKey::Home}, {"kend", NamedKey::End},
    {"kpp", NamedKey::PgUp},   {"knp", NamedKey::PgDn},   {"kich1", NamedKey::Ins},
    {"kdch1", NamedKey::Del},  {"kf1", NamedKey::F1},     {"kf2", NamedKey::F2},
    {"kf3", NamedKey::F3},     {"kf4", NamedKey::F4},     {"kf5", NamedKey::F5},
    {"kf6", NamedKey::F6},     {"kf7", NamedKey::F7},     {"kf8", NamedKey::F8},
    {"kf9", NamedKey::F9},     {"kf10", NamedKey::F10},   {"kf11", NamedKey::F11},
    {"kf12", NamedKey::F12},   {"kcbt", NamedKey::BackTab}, {"kent", NamedKey::KeypadEnter},
};

// Reads from the entry that setupterm made current, so it must run after it. Strings with
// parameters keep their % codes here; Param fills them in later.
void ReadStrings(Capabilities& c) {
  struct {
    std::string* field;
    const char* name;
  } strings[] = {
      {&c.cup, "cup"},     {&c.csr, "csr"},     {&c.ind, "ind"},     {&c.indn, "indn"},   {&c.ri, "ri"},
      {&c.rin, "rin"},     {&c.il1, "il1"},     {&c.il, "il"},       {&c.dl1, "dl1"},     {&c.dl, "dl"},
      {&c.sgr0, "sgr0"},   {&c.setaf, "setaf"}, {&c.setab, "setab"}, {&c.setf, "setf"},
      {&c.setb, "setb"},   {&c.bold, "bold"},   {&c.blink, "blink"}, {&c.rev, "rev"},     {&c.smul, "smul"},
      {&c.civis, "civis"}, {&c.cnorm, "cnorm"}, {&c.smcup, "smcup"}, {&c.rmcup, "rmcup"}, {&c.smkx, "smkx"},
      {&c.rmkx, "rmkx"},   {&c.rmam, "rmam"},   {&c.smam, "smam"},   {&c.el, "el"},       {&c.ech, "ech"},
      {&c.clear, "clear"}, {&c.bel, "bel"},     {&c.hpa, "hpa"},     {&c.vpa, "vpa"},     {&c.cuf, "cuf"},
      {&c.cuf1, "cuf1"},   {&c.cub, "cub"},     {&c.cub1, "cub1"},   {&c.cud1, "cud1"},   {&c.cr, "cr"},       {&c.home, "home"},
  };
  for (auto& s : strings) *s.field = String(s.name);
}

}  // namespace

bool LoadCapabilities(const char* term, Capabilities& caps, std::string& error) {
  int status = 0;
  // setupterm puts a new entry in cur_term, so the old one is remembered here to be freed once the
  // new one has been read.
  TERMINAL* previous = cur_term;
  // Passing `status` makes setupterm return an error instead of printing a message and ending the
  // process. On failure `caps` is left untouched.
  if (setupterm(term, -1, &status) != OK) {
    error = status == 0 ? "no terminfo entry for this terminal type" : "no terminfo database";
    return false;
  }
  caps = Capabilities{};
  // With a null `term`, setupterm takes the type from TERM, but the name recorded here stays
  // empty.
  caps.name = term != nullptr ? term : "";
  caps.colors = Number("colors");
  caps.screenLines = Number("lines");
  caps.screenColumns = Number("cols");
  caps.bce = Flag("bce");
  caps.autoMargins = Flag("am");
  caps.lateWrap = Flag("xenl");
  ReadStrings(caps);
  for (const KeyCapability& k : kKeyCapabilities) {
    std::string bytes = String(k.name);
    // Keys that the terminal does not describe are left out, so no empty sequence gets into the
    // list to be matched against input.
    if (!bytes.empty()) caps.keys.push_back(KeyString{bytes, k.key});
  }
  if (previous != nullptr && previous != cur_term) del_curterm(previous);
  return true;
}

// Fills in up to two parameters; a capability that uses one ignores p2. With a cup of ESC [ %i %p1
// %d ; %p2 %d H, the values 4 and 9 give ESC [5;10H, since %i adds one to both. The result is
// copied out because tiparm reuses its buffer.
std::string Param(const std::string& capability, int p1, int p2) {
  if (capability.empty()) return {};
  const char* filled = tiparm(capability.c_str(), p1, p2);
  return filled != nullptr ? WithoutPadding(filled) : std::string();
}

ColorDepth DepthOf(const Capabilities& caps) {
  // Foreground and background must come from the same pair: setaf with setb alone does not count,
  // as the two families number their colors differently.
  bool canSet = (!caps.setaf.empty() && !caps.setab.empty()) || (!caps.setf.empty() && !caps.setb.empty());
  // An entry without a color count has 0 here and gives None. A count of 8 gives Eight, and 256
  // gives Sixteen, the deepest there is.
  if (!canSet || caps.colors < 8) return ColorDepth::None;
  return caps.colors >= 16 ? ColorDepth::Sixteen : ColorDepth::Eight;
}

}  // namespace terminal
