// The host's own filling-in of terminfo's parameterised strings gives what libtinfo's tiparm
// gives: on every parameterised string of every entry in the installed database, and on a
// table of the language's forms. Strings that would make tiparm read a string parameter or
// trap are refused, and an entry that holds one is named with the reason.
#include "host/terminal/term/term_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/terminal/term/capabilities.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/test_terminfo.h"
#include "tests/terminal/load_terminal.h"

// Last: term.h defines macros that clash with the names above.
#include <curses.h>
#include <term.h>

namespace terminal {
namespace {

std::string Visible(const std::string& s) {
  std::string out;
  for (unsigned char c : s) out += c >= 32 && c < 127 ? std::string(1, static_cast<char>(c)) : "\\" + std::to_string(c);
  return out;
}

std::string Tiparm(const std::string& capability, int p1, int p2) {
  const char* filled = tiparm(capability.c_str(), p1, p2);
  return filled != nullptr ? filled : "(null)";
}

constexpr int kFirst[] = {-1, 0, 1, 2, 7, 8, 9, 15, 16, 23, 24, 79, 80, 99, 100, 255};
constexpr int kSecond[] = {0, 1, 9, 23, 24, 79, 80};

TEST(TermFormatTest, FillsEveryInstalledEntryAsTiparmDoes) {
  std::vector<std::string> types = InstalledTypes();
  ASSERT_GE(types.size(), 20u) << "the database of ncurses-base is installed";
  int strings = 0;
  for (const std::string& type : types) {
    Capabilities caps;
    std::string error;
    if (!LoadCapabilities(type.c_str(), caps, error)) continue;
    const std::string* parameterised[] = {&caps.cup, &caps.csr,   &caps.indn,  &caps.rin,  &caps.il,
                                          &caps.dl,  &caps.setaf, &caps.setab, &caps.setf, &caps.setb,
                                          &caps.hpa, &caps.vpa,   &caps.cuf,   &caps.cub,  &caps.ech};
    for (const std::string* capability : parameterised) {
      if (capability->find('%') == std::string::npos) continue;
      ++strings;
      EXPECT_EQ(UnsafeParameters(*capability), nullptr) << type << " " << Visible(*capability);
      for (int p1 : kFirst)
        for (int p2 : kSecond) {
          std::string ours;
          ASSERT_EQ(FillParameters(*capability, p1, p2, ours), Filled::Done) << type << " " << Visible(*capability);
          ASSERT_EQ(Visible(ours), Visible(Tiparm(*capability, p1, p2)))
              << type << " " << Visible(*capability) << " with " << p1 << ", " << p2;
        }
    }
  }
  EXPECT_GE(strings, 200) << "the entries' parameterised strings were compared";
}

// The language's forms, each against tiparm on the same values.
TEST(TermFormatTest, FillsEachFormOfTheLanguageAsTiparmDoes) {
  const char* forms[] = {
      "\x1b[%p1%dm",
      "%p1%c%p2%c",        // a character; 0 is sent as 200 octal
      "%p1%02d|%p2%03d",   // widths with zeros
      "%p1%:-4d|%p2%4d|",  // left-aligned after ':', right-aligned
      "%p1%x %p1%X %p1%o %p1%#x %p1%#o",
      "%p1%.3d %p1%5.2d",
      "%{300}%p1%-%d %'A'%p1%+%c",  // constants
      "%p1%p2%*%d",
      "%p1%{3}%/%d %p1%{3}%m%d %p1%{0}%/%d %p1%{0}%m%d",  // a division by 0 gives 0
      "%p1%p2%&%d %p1%p2%|%d %p1%p2%^%d",
      "%p1%p2%=%d %p1%p2%>%d %p1%p2%<%d",
      "%p1%p2%A%d %p1%p2%O%d %p1%!%d %p1%~%d",
      "%i\x1b[%p1%d;%p2%dH",  // %i counts from 1
      "%i%i%p1%d %p2%d",
      "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m",
      "%?%p1%t%?%p2%tA%eB%;%eC%;.",  // nested choices
      "%?%p1%{1}%=%tone%e%p1%{2}%=%ttwo%e%p1%{3}%=%tthree%eother%;",
      "%p1%Pa%p2%Pz%ga%gz%+%d %gb%d",                                             // dynamic variables, unset ones 0
      "%p1%Pa%d%d%c|",                                                            // an empty stack gives 0
      "%p1%p1%p1%p1%p1%p1%p1%p1%p1%p1%p1%p1%p1%p1%p1%p1%p1%p1%p1%p1%p2%p2%d %d",  // beyond 20 deep
      "100%% done%",
      "\x1b[%p1%{40}%+%dm$<5>",
  };
  for (const char* form : forms)
    for (int p1 : {0, 1, 2, 3, 7, 8, 9, 15, 23, 79, 200, 255})
      for (int p2 : {0, 1, 5, 24}) {
        std::string ours;
        ASSERT_EQ(FillParameters(form, p1, p2, ours), Filled::Done) << Visible(form);
        ASSERT_EQ(Visible(ours), Visible(Tiparm(form, p1, p2))) << Visible(form) << " with " << p1 << ", " << p2;
      }
}

TEST(TermFormatTest, RefusesStringParametersAndNamesTheUnsafe) {
  struct Case {
    const char* form;
    Filled filled;
    bool unsafe;
  } cases[] = {
      {"\x1b[%p1%sm", Filled::Refused, true},                  // tiparm would read the number as a string
      {"\x1b[%p1%l%dm", Filled::Refused, true},                // the length of a string
      {"\x1b[%?%p1%t%p1%s%;m", Filled::Refused, true},         // even in a branch
      {"\x1b[%p1%PA%gA%{2}%/%dm", Filled::Unsupported, true},  // left to tiparm, and divides
      {"\x1b[%p1%PA%gA%dm", Filled::Unsupported, false},       // left to tiparm, safe there
      {"\x1b[%p1%{2}%/%dm", Filled::Done, false},              // divides here, guarded
      {"100%%s", Filled::Done, false},                         // a percent sign and an s
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(FillParameters(c.form, 5, 0, out), c.filled) << Visible(c.form);
    EXPECT_EQ(UnsafeParameters(c.form) != nullptr, c.unsafe) << Visible(c.form);
  }
  // Termcap's kind, which prints without naming a parameter, is left to tiparm.
  for (const char* form : {"\x1b[%i%d;%dH", "%d%d%c|"}) {
    std::string out;
    EXPECT_EQ(FillParameters(form, 3, 4, out), Filled::Unsupported) << Visible(form);
    EXPECT_EQ(Param(form, 3, 4), Tiparm(form, 3, 4)) << Visible(form);
  }
  // INT_MIN / -1 traps in tiparm; here it wraps.
  std::string out;
  ASSERT_EQ(FillParameters("\x1b[%p1%{2147483647}%-%{1}%-%{0}%{1}%-%/%dm", 0, 0, out), Filled::Done);
  EXPECT_EQ(out, "\x1b[-2147483648m");
  out.clear();
  ASSERT_EQ(FillParameters("%p1%{2147483647}%-%{1}%-%{0}%{1}%-%m%d", 0, 0, out), Filled::Done);
  EXPECT_EQ(out, "0");
  // The same without naming a parameter would be left to tiparm: it is refused.
  EXPECT_NE(UnsafeParameters("\x1b[%{0}%{2147483647}%-%{1}%-%{0}%{1}%-%/%dm"), nullptr);
}

// Entries with a string parameter in setaf, or the trap of INT_MIN / -1, as a broken database
// may hold them: the first is named, the second is filled in without trapping.
TEST(TermFormatTest, AnEntryWithAStringParameterIsNamed) {
  static const scratch::ScratchDirectory dir(scratch::ScratchDirectory::Entry::StayOutside);
  std::string path = testterm::CompileEntries(
      dir,
      "tavrin-strparam|setaf with a string parameter,\n\tsetaf=\\E[%p1%sm, use=xterm-256color,\n"
      "tavrin-intmin|setaf dividing INT_MIN by -1,\n"
      "\tsetaf=\\E[%p1%{2147483647}%-%{1}%-%{0}%{1}%-%/%dm, use=xterm-256color,\n"
      "tavrin-intmin-termcap|the same without naming a parameter,\n"
      "\tsetaf=\\E[%{0}%{2147483647}%-%{1}%-%{0}%{1}%-%/%dm, use=xterm-256color,\n");
  setenv("TERMINFO", path.c_str(), 1);
  Capabilities strParam = Load("tavrin-strparam"), intMin = Load("tavrin-intmin");
  Capabilities termcapIntMin = Load("tavrin-intmin-termcap");
  unsetenv("TERMINFO");
  EXPECT_EQ(UnsafeCapability(termcapIntMin), "setaf: it divides in a form left unchecked");
  EXPECT_EQ(Param(termcapIntMin.setaf, 1), "");
  EXPECT_EQ(UnsafeCapability(strParam), "setaf: it takes a string parameter");
  EXPECT_EQ(Param(strParam.setaf, 1), "");
  EXPECT_EQ(UnsafeCapability(intMin), "");
  EXPECT_EQ(Param(intMin.setaf, 0), "\x1b[-2147483648m");
  EXPECT_EQ(UnsafeCapability(Load("xterm-256color")), "");
  EXPECT_EQ(UnsafeCapability(BuiltInXterm("x")), "");
}

}  // namespace
}  // namespace terminal
