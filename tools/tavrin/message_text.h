// Messages on the user's terminal, shown as the reader shows them (codepage/shown_text.h).
#pragma once
#include "codepage/shown_text.h"

namespace tavrin {

using ::ShownSafely;

}  // namespace tavrin
