#include "tools/tavrin/diagnostics.h"

#include <utility>

namespace tavrin {

namespace {

bool Before(SourcePos a, SourcePos b) { return a.line != b.line ? a.line < b.line : a.column < b.column; }

}  // namespace

void Diagnostics::Add(Diagnostic d) {
  if (!keep_) return;
  ++(d.warning ? warnings_ : errors_);
  Keep(std::move(d));
}

// The kept ones are the first kKept in the order of (place, when given), the order they are
// printed in; a new one goes after every kept one of its place or later.
void Diagnostics::Keep(Diagnostic d) {
  size_t given = next_++;
  if (list_.size() == kKept) {
    size_t last = 0;
    for (size_t i = 1; i < list_.size(); ++i)
      if (Before(list_[last].pos, list_[i].pos) || (!Before(list_[i].pos, list_[last].pos) && given_[i] > given_[last]))
        last = i;
    if (!Before(d.pos, list_[last].pos)) return;
    list_.erase(list_.begin() + static_cast<std::ptrdiff_t>(last));
    given_.erase(given_.begin() + static_cast<std::ptrdiff_t>(last));
  }
  list_.push_back(std::move(d));
  given_.push_back(given);
}

// A diagnostic of `other` beyond its kept ones follows kKept of its own in the printed order,
// so it would not be kept here either.
void Diagnostics::Append(Diagnostics&& other) {
  if (keep_) {
    errors_ += other.errors_;
    warnings_ += other.warnings_;
    for (Diagnostic& d : other.list_) Keep(std::move(d));
  }
  other.list_.clear();
  other.given_.clear();
  other.errors_ = other.warnings_ = 0;
}

void Diagnostics::Append(Diagnostics&& other, const std::function<SourcePos(SourcePos)>& move) {
  for (Diagnostic& d : other.list_)
    if (d.pos.line > 0) d.pos = move(d.pos);
  Append(std::move(other));
}

std::string FormatDiagnostic(const std::string& file, const Diagnostic& d) {
  std::string place = file;
  if (d.pos.line > 0) place += ":" + std::to_string(d.pos.line) + ":" + std::to_string(d.pos.column);
  return place + (d.warning ? ": warning: " : ": error: ") + d.message;
}

}  // namespace tavrin
