// The parameterised strings of one terminal, filled in through terminfo once for each value
// and kept: the presenter weighs several cursor moves and colour changes for every cell it
// draws, and formatting each candidate anew would cost more than the drawing.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "host/terminal/capabilities.h"

namespace terminal {

enum class ParamCap : uint8_t { Cup, Csr, Hpa, Vpa, Cuf, Cub, Ech, Indn, Rin, Il, Dl, Setaf, Setab, Setf, Setb, Count };

class TermStrings {
 public:
  TermStrings(const Capabilities& caps, int rows, int columns);

  // The capability filled in with p1 (and p2), as Param gives it.
  const std::string& Get(ParamCap which, int p1, int p2 = 0);
  // True when these are the strings of `caps` on a screen of rows x columns.
  bool For(const Capabilities& caps, int rows, int columns) const;

 private:
  struct Table {
    std::vector<std::string> values;
    std::vector<bool> filled;
    int width = 0;  // values of p2 per value of p1 (1: one parameter)
    int size = 0;
  };
  const std::string& Capability(ParamCap which) const;

  std::string name_, capabilities_[static_cast<int>(ParamCap::Count)];
  int rows_, columns_;
  Table tables_[static_cast<int>(ParamCap::Count)];
  std::string scratch_;  // a value outside the tables, formatted each time
};

}  // namespace terminal
