// Errors and warnings about an author's text, each at a line and column of the source, and
// the way they are printed: "FILE:LINE:COLUMN: error: MESSAGE", as compilers do, so that an
// editor can jump to the place.
#pragma once
#include <cstddef>
#include <functional>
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

// The diagnostics of one text. Only the first kKept in the order of their places are kept,
// those a user is shown; the rest are counted by kind, so that a text with an error at every
// few bytes needs no memory for each of them.
class Diagnostics {
 public:
  static constexpr size_t kKept = 50;

  // `keep` false: the messages are dropped, for a second reading of a text that gave them.
  explicit Diagnostics(bool keep = true) : keep_(keep) {}
  void Error(SourcePos pos, std::string message) { Add({pos, false, std::move(message)}); }
  void Warn(SourcePos pos, std::string message) { Add({pos, true, std::move(message)}); }
  bool HasErrors() const { return errors_ > 0; }
  size_t ErrorCount() const { return errors_; }
  size_t Count() const { return errors_ + warnings_; }  // every diagnostic given, kept or not
  // The kept diagnostics in the order they were given.
  const std::vector<Diagnostic>& List() const { return list_; }
  // Moves the messages of `other` to the end of these, in their order.
  void Append(Diagnostics&& other);
  // The same, each place in the text given the place that `move` makes of it: the messages
  // about a text converted from the author's go to the author's places.
  void Append(Diagnostics&& other, const std::function<SourcePos(SourcePos)>& move);

 private:
  void Add(Diagnostic d);
  void Keep(Diagnostic d);

  bool keep_;
  size_t errors_ = 0, warnings_ = 0;
  std::vector<Diagnostic> list_;
  std::vector<size_t> given_;  // when each kept one was given: its rank among equal places
  size_t next_ = 0;
};

// One diagnostic as a line of text, without the line end. A place outside the text is
// shown with the file name alone.
std::string FormatDiagnostic(const std::string& file, const Diagnostic& d);

}  // namespace tavrin
