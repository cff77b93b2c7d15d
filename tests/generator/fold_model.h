// The fold of --wrap as a model: the same parts, places and runs as tavrin::FoldLine, found
// the slow and obvious way, for the tests to compare with.
#pragma once
#include <functional>

#include "tools/tavrin/wrap.h"

namespace foldmodel {

void FoldLine(const tavrin::PieceLine& line, int width, tavrin::FoldState& state,
              const std::function<void(const tavrin::PieceLine& part, int number)>& emit,
              const std::function<void(const tavrin::FoldSegment&)>* segment = nullptr);

}  // namespace foldmodel
