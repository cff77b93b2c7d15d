#include "tools/tavrin/diagnostics.h"

#include <algorithm>

namespace tavrin {

bool Diagnostics::HasErrors() const { return ErrorCount() > 0; }

int Diagnostics::ErrorCount() const {
  return static_cast<int>(std::count_if(list_.begin(), list_.end(), [](const Diagnostic& d) { return !d.warning; }));
}

std::string FormatDiagnostic(const std::string& file, const Diagnostic& d) {
  std::string place = file;
  if (d.pos.line > 0) place += ":" + std::to_string(d.pos.line) + ":" + std::to_string(d.pos.column);
  return place + (d.warning ? ": warning: " : ": error: ") + d.message;
}

}  // namespace tavrin
