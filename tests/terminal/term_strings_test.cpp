// The filled-in strings of a terminal: each is what Param gives, and each stays in place
// while others are asked for, on the screen and off it (the presenter holds several strings
// of one cursor move at once).
#include "host/terminal/term/term_strings.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace terminal
