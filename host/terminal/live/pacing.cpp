// Pacing on a line slower than 38400 bit/s: a frame is not composed before the line has
// sent the frame before, so the wait for keys goes on meanwhile and keys that come skip it.
// A frame that takes the line longer than kWholeMs goes out in pieces of kPieceMs
// (frame_pieces.h), so that a key never waits behind more than a piece.
#include <algorithm>

#include "host/terminal/live/terminal_host_internal.h"

namespace terminal {

void PaceFrame(size_t bytes) {
  if (gHost.lineBitsPerSecond <= 0) return;  // ten bits a byte: start, eight data, stop
  uint64_t now = MonotonicUs(), sendUs = bytes * 10000000u / static_cast<unsigned>(gHost.lineBitsPerSecond);
  gHost.lineFreeUs = std::max(now, gHost.lineFreeUs) + sendUs;
}

// At least what the driver still holds is not sent yet.
int LineBusyMs() {
  if (gHost.lineBitsPerSecond <= 0) return 0;
  uint64_t now = MonotonicUs();
  uint64_t queuedUs =
      static_cast<uint64_t>(BytesNotSent(gHost.session)) * 10000000u / static_cast<unsigned>(gHost.lineBitsPerSecond);
  uint64_t freeUs = std::max(gHost.lineFreeUs, now + queuedUs);
  return freeUs > now ? static_cast<int>((freeUs - now + 999) / 1000) : 0;
}

size_t LineBytes(int ms) {
  return gHost.lineBitsPerSecond <= 0
             ? 0
             : static_cast<size_t>(gHost.lineBitsPerSecond) / 10 * static_cast<size_t>(ms) / 1000;
}

int ContinueFrame(int timeoutMs) {
  if (!gHost.framePending) return timeoutMs;
  int busy = LineBusyMs();
  if (busy == 0) {
    PresentNow(true);
    if (!gHost.framePending) return timeoutMs;
    busy = std::max(LineBusyMs(), 1);
  }
  return timeoutMs < 0 ? busy : std::min(timeoutMs, busy);
}

}  // namespace terminal
