// The parameterised strings of one terminal, filled in through terminfo once for each value
// and kept: the presenter weighs several cursor moves and colour changes for every cell it
// draws, and formatting each candidate anew would cost more than the drawing.
#pragma once
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "host/terminal/term/capabilities.h"

namespace terminal {

enum class ParamCap : uint8_t {
  Cup,
  Csr,
  Hpa,
  Vpa,
  Cuf,
  Cub,
  Ech,
  Indn,
  Rin,
  Il,
  Dl,
  Setaf,
  Setab,
  Setf,
  Setb,
  Rep,
  Count
};

class TermStrings {
 public:
  TermStrings(const Capabilities& caps, int rows, int columns);
  TermStrings(const TermStrings&) = delete;  // the tables point into filled_
  TermStrings& operator=(const TermStrings&) = delete;

  // The capability filled in with p1 (and p2), as Param gives it; Rep's p1 is the count of
  // blanks it writes (its character is always the blank). The string stays in place
  // as long as these strings live, so that several can be held at once.
  const std::string& Get(ParamCap which, int p1, int p2 = 0);
  // The length of Get's string, without filling it in when its form gives the length.
  size_t Length(ParamCap which, int p1, int p2 = 0);
  // True when these are the strings of `caps` on a screen of rows x columns.
  bool For(const Capabilities& caps, int rows, int columns) const;

 private:
  // A capability of text and the two parameters in decimal only (%p1%d and %p2%d, counted
  // from 1 after a %i): the form of most cursor addresses and counts, filled in by appending
  // the numbers between its pieces of text, without reading terminfo's language again.
  struct DecimalForm {
    struct Piece {
      uint16_t start, length;  // the text before the number, in the capability
      int8_t parameter;        // 0 or 1: p1 or p2; -1: text alone (before a %i, or the last)
      int8_t added;            // 1 after a %i
    };
    Piece pieces[6];
    int count = 0;
    bool usable = false;
  };
  static DecimalForm FormOf(const std::string& capability);
  size_t FormLength(ParamCap which, int p1, int p2) const;
  size_t Measure(ParamCap which, int p1, int p2);

  struct Table {
    // The strings in chunks, each made zeroed at its first use (null: not filled in yet), so
    // that a screen's cursor addresses cost nothing until used.
    static constexpr int kChunk = 128;
    std::unique_ptr<std::unique_ptr<const std::string*[]>[]> chunks;
    const std::string* Entry(int index) const {
      if (chunks == nullptr || chunks[index / kChunk] == nullptr) return nullptr;
      return chunks[index / kChunk][index % kChunk];
    }
    std::unique_ptr<uint8_t[]> lengths;  // the same for Length: 1 + the length, 0: not known yet
    int width = 0;                       // values of p2 per value of p1 (1: one parameter)
    int size = 0;
  };
  const std::string& Capability(ParamCap which) const;
  std::string Filled(ParamCap which, int p1, int p2) const;
  const std::string& Fill(ParamCap which, int p1, int p2);
  const std::string& Other(ParamCap which, int p1, int p2);

  std::string name_, capabilities_[static_cast<int>(ParamCap::Count)];
  int rows_, columns_;
  DecimalForm forms_[static_cast<int>(ParamCap::Count)];
  Table tables_[static_cast<int>(ParamCap::Count)];
  std::deque<std::string> filled_;                           // the strings of the tables, each in place for good
  std::map<std::tuple<int, int, int>, std::string> others_;  // the values outside the tables
};

// A string asked for before is taken from its table here; the first time, and a value outside
// the tables, go through Fill. The presenter asks for several at each cell it moves to.
inline const std::string& TermStrings::Get(ParamCap which, int p1, int p2) {
  const Table& t = tables_[static_cast<int>(which)];
  int index = p1 * t.width + p2;
  if (p1 >= 0 && p2 >= 0 && p2 < t.width && index < t.size) {
    if (const std::string* filled = t.Entry(index)) return *filled;
  }
  return Fill(which, p1, p2);
}

inline size_t TermStrings::Length(ParamCap which, int p1, int p2) {
  const Table& t = tables_[static_cast<int>(which)];
  int index = p1 * t.width + p2;
  if (p1 >= 0 && p2 >= 0 && p2 < t.width && index < t.size && t.lengths != nullptr) {
    if (uint8_t known = t.lengths[index]) return known - 1u;
  }
  return Measure(which, p1, p2);
}

}  // namespace terminal
