// The filled-in strings of a terminal: each is what Param gives, and each stays in place
// while others are asked for, on the screen and off it (the presenter holds several strings
// of one cursor move at once).
#include "host/terminal/term/term_strings.h"

#include <gtest/gtest.h>

#include <iterator>

#include "tests/terminal/load_terminal.h"

namespace terminal {
namespace {

TEST(TermStringsTest, StringsStayInPlaceWhileOthersAreFilledIn) {
  Capabilities caps = Load("xterm-256color");
  TermStrings strings(caps, 25, 80);
  struct Held {
    ParamCap which;
    const std::string& capability;
    int p1, p2;
  } held[] = {
      {ParamCap::Cup, caps.cup, 3, 5},      // on the screen
      {ParamCap::Cup, caps.cup, 30, 5},     // a row below it
      {ParamCap::Hpa, caps.hpa, 200, 0},    // a column right of it
      {ParamCap::Cuf, caps.cuf, -1, 0},     // a count no table holds
      {ParamCap::Setaf, caps.setaf, 9, 0},  // a colour
  };
  std::vector<const std::string*> first;
  for (const Held& h : held) first.push_back(&strings.Get(h.which, h.p1, h.p2));
  for (int i = 0; i < 300; ++i) {  // many more, in the tables and outside them
    strings.Get(ParamCap::Cup, i % 40, i % 90);
    strings.Get(ParamCap::Hpa, i);
    strings.Get(ParamCap::Vpa, i);
  }
  for (size_t i = 0; i < first.size(); ++i) {
    const Held& h = held[i];
    EXPECT_EQ(*first[i], Param(h.capability, h.p1, h.p2)) << "string " << i;
    EXPECT_EQ(first[i], &strings.Get(h.which, h.p1, h.p2)) << "string " << i << " is made again";
  }
}

// The strings of text and decimal parameters are filled in without the stack language, and
// their lengths found without filling them in; every string of every installed entry is
// still what Param gives, on and off the tables.
TEST(TermStringsTest, EveryInstalledEntryGivesWhatParamGives) {
  std::vector<std::string> types = InstalledTypes();
  ASSERT_GE(types.size(), 20u) << "the database of ncurses-base is installed";
  const std::string Capabilities::*fields[] = {
      &Capabilities::cup,   &Capabilities::csr,  &Capabilities::hpa,  &Capabilities::vpa,
      &Capabilities::cuf,   &Capabilities::cub,  &Capabilities::ech,  &Capabilities::indn,
      &Capabilities::rin,   &Capabilities::il,   &Capabilities::dl,   &Capabilities::setaf,
      &Capabilities::setab, &Capabilities::setf, &Capabilities::setb, &Capabilities::rep,
  };
  static_assert(std::size(fields) == static_cast<size_t>(ParamCap::Count), "one field for each string");
  int compared = 0;
  for (const std::string& type : types) {
    Capabilities caps;
    std::string error;
    if (!LoadCapabilities(type.c_str(), caps, error)) continue;
    TermStrings strings(caps, 25, 80), lengths(caps, 25, 80);  // the second asked for lengths first
    for (size_t i = 0; i < std::size(fields); ++i) {
      auto which = static_cast<ParamCap>(i);
      const std::string& capability = caps.*fields[i];
      for (int p1 : {-1, 0, 1, 9, 10, 24, 25, 79, 80, 99, 100, 255, 1000})
        for (int p2 : {0, 1, 9, 10, 79, 80, 200}) {
          if (which != ParamCap::Cup && which != ParamCap::Csr && p2 != 0) continue;
          std::string want = which == ParamCap::Rep ? Param(capability, ' ', p1) : Param(capability, p1, p2);
          ASSERT_EQ(lengths.Length(which, p1, p2), want.size())
              << type << " string " << i << " with " << p1 << ", " << p2;
          ASSERT_EQ(strings.Get(which, p1, p2), want) << type << " string " << i << " with " << p1 << ", " << p2;
          ASSERT_EQ(strings.Length(which, p1, p2), want.size())
              << type << " string " << i << " with " << p1 << ", " << p2;
          ++compared;
        }
    }
  }
  EXPECT_GE(compared, 10000) << "the entries' strings were compared";
}

// A text of decimals with %i in any place, text beside each number, a number twice, and forms
// beyond it (padding, another conversion) come out as Param fills them in.
TEST(TermStringsTest, DecimalFormsAndTheOthersAsParamFillsThemIn) {
  const char* forms[] = {
      "\x1b[%i%p1%d;%p2%dH",
      "%p1%d",
      "x%p2%dy%p1%dz",
      "%p1%d%i%p1%d",
      "%i%i%p1%d",
      "plain",
      "\x1b[%p1%d$<5>",
      "%p1%02d",
      "%p1%d%p2%d%p1%d%p2%d%p1%d%p2%d",
      "%%%p1%d",
      "%p1%c",
  };
  for (const char* form : forms) {
    Capabilities caps;
    caps.name = "test";
    caps.cup = caps.cuf = form;
    TermStrings strings(caps, 25, 80);
    for (int p1 : {-5, 0, 7, 24, 80, 300})
      for (int p2 : {0, 3, 79}) {
        EXPECT_EQ(strings.Get(ParamCap::Cup, p1, p2), Param(form, p1, p2)) << form << " with " << p1 << ", " << p2;
        EXPECT_EQ(strings.Get(ParamCap::Cuf, p1), Param(form, p1, 0)) << form << " with " << p1;
      }
  }
}

// The strings are made anew when any byte of a parameterised capability changes, whatever its
// length and place, and kept when nothing does.
TEST(TermStringsTest, ForTellsAStringChangedInAnyByte) {
  for (size_t length = 1; length <= 24; ++length) {
    Capabilities caps;
    caps.name = "test";
    for (size_t i = 0; i < length; ++i) caps.rep += static_cast<char>('a' + i);
    TermStrings strings(caps, 25, 80);
    EXPECT_TRUE(strings.For(caps, 25, 80)) << length;
    EXPECT_FALSE(strings.For(caps, 24, 80)) << length;
    for (size_t i = 0; i < length; ++i) {
      Capabilities changed = caps;
      changed.rep[i] = 'z';
      EXPECT_FALSE(strings.For(changed, 25, 80)) << "byte " << i << " of " << length;
    }
    Capabilities longer = caps;
    longer.rep += 'a';
    EXPECT_FALSE(strings.For(longer, 25, 80)) << length;
  }
}

}  // namespace
}  // namespace terminal
