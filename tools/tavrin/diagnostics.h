// Errors and warnings about an author's text, each at a line and column of the source, and
// the way they are printed: "FILE:LINE:COLUMN: error: MESSAGE", as compilers do, so that an
// editor can jump to the place.
#pragma once
#include <iterator>
#include <string>
#include <vector>

namespace tavrin {

// A place in the author's text: line and column from 1, the column counted in characters
// (a tab is one). Line 0 means a place outside the text, such as a command-line option.
struct SourcePos {
  int line = 0;
  int column = 0;
};

struct Diagnostic {
  SourcePos pos;
  bool warning = false;
  std::string message;
};

class Diagnostics {
 public:
  // `keep` false: the messages are dropped, for a second reading of a text that gave them.
  explicit Diagnostics(bool keep = true) : keep_(keep) {}
  void Error(SourcePos pos, std::string message) {
    if (keep_) list_.push_back({pos, false, std::move(message)});
  }
  void Warn(SourcePos pos, std::string message) {
    if (keep_) list_.push_back({pos, true, std::move(message)});
  }
  bool HasErrors() const;
  int ErrorCount() const;
  const std::vector<Diagnostic>& List() const { return list_; }
  // Moves the messages of `other` to the end of these, in their order.
  void Append(Diagnostics&& other) {
    if (keep_)
      list_.insert(list_.end(), std::make_move_iterator(other.list_.begin()),
                   std::make_move_iterator(other.list_.end()));
    other.list_.clear();
  }

 private:
  bool keep_;
  std::vector<Diagnostic> list_;
};

// One diagnostic as a line of text, without the line end. A place outside the text is
// shown with the file name alone.
std::string FormatDiagnostic(const std::string& file, const Diagnostic& d);

}  // namespace tavrin
