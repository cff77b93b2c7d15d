// A frame in pieces, for a slow line: when a frame costs more bytes than the line carries in
// a short while, only its first rows that differ go out, as a difference against what the
// terminal shows, and the rest comes with the next piece, built on the frame as it stands
// then. So what waits in the line's queue when a key comes is never more than a piece, and
// the frame after the key is a difference against what the terminal actually shows.
#pragma once
#include <cstddef>
#include <string>

#include "host/pc/emulated_pc.h"
#include "host/terminal/term/capabilities.h"
#include "host/terminal/term/presenter.h"

namespace terminal {

// Appends to `out` the bytes of `frame` when they are at most `whole` (as Present would send
// them, scroll hints and all); otherwise the bytes that bring the terminal's first rows that
// differ to the frame, as many rows as fit in `piece` bytes and at least one, looking from
// row `nextRow` on and round the screen; `nextRow` becomes the row after the piece's last (0
// once the frame is whole). Updates `state` as Present does; the rows not brought yet keep
// what they show, with no known source. A terminal whose content is not all known gets the
// whole frame. True when the terminal now shows the whole frame.
bool PresentPiece(const Capabilities& caps, const PresentOptions& options, const Frame& frame,
                  const pc::ScrollHint* hints, int hintCount, size_t whole, size_t piece, int& nextRow,
                  TerminalState& state, std::string& out);

}  // namespace terminal
