// Keys from the terminal into the emulated keyboard buffer: the waits that read the
// terminal's input, the decoding, the queue behind the buffer and the keys typed ahead.
#include <algorithm>
#include <csignal>
#include <vector>

#include "host/terminal/terminal_host_internal.h"
#include "screen/key_codes.h"

namespace terminal {
namespace {

// Past this many keys waiting, the terminal's input stays unread until the program has
// taken some: it waits in the terminal (or stops its sender), so no key is lost.
constexpr size_t kMaxQueuedKeys = 4096;
constexpr uint64_t kFreshInputUs = 1000;  // input read to its end this recently is taken as all there is

// The list of keys decoded is the host's spare one, so that a key costs no allocation; a
// decoding within this one (while a suspension or an output waits) makes its own.
void Decode(bool timedOut) {
  std::vector<DecodedKey> keys = std::move(gHost.decodedSpare);
  keys.clear();
  DecodeKeys(gHost.decoder, gHost.input, timedOut, keys);
  for (const DecodedKey& k : keys) {
    if (k.event == KeyEvent::Break) BreakProgram();
    if (LeavesFromNotice(k)) LeaveFromNotice();
    if (k.event == KeyEvent::Suspend) {
      Suspend();
      continue;
    }
    gHost.queued.push_back(k);  // one read's worth past kMaxQueuedKeys at most
  }
  gHost.decodedSpare = std::move(keys);
  FeedKeyboard();
}

}  // namespace

void FeedKeyboard() {
  while (!gHost.queued.empty() && !pc::KeyBufferFull()) {
    pc::PushKey(gHost.queued.front().scan, gHost.queued.front().character);
    gHost.queued.pop_front();
  }
}

void DropKeys() {
  pc::ClearKeys();
  gHost.queued.clear();
  gHost.input.clear();
}

// An Esc that waits for a following byte ends the sleep after its timeout.
void Pump(int timeoutMs, int otherFd, short otherEvents, bool watchInput) {
  int wait = timeoutMs;
  if (!gHost.input.empty()) {
    int64_t left = static_cast<int64_t>(gHost.lastByteMs + kEscTimeoutMs) - static_cast<int64_t>(MonotonicMs());
    if (left <= 0) {
      Decode(true);
      return;
    }
    wait = wait < 0 ? static_cast<int>(left) : std::min(wait, static_cast<int>(left));
  }
  switch (WaitForEvent(gHost.session, wait, watchInput && gHost.queued.size() < kMaxQueuedKeys, otherFd, otherEvents)) {
    case WaitResult::Signal: HandleSignals(); break;
    case WaitResult::Ready: break;
    case WaitResult::HungUp: EndOnSignal(SIGHUP);
    case WaitResult::Input: {
      size_t had = gHost.input.size();
      if (!ReadAvailable(gHost.session, gHost.input)) EndOnSignal(SIGHUP);
      gHost.lastByteMs = MonotonicMs();
      gHost.drainedUs = gHost.input.size() - had < kReadBytes ? MonotonicUs() : 0;
      Decode(false);
      break;
    }
    case WaitResult::Timeout:
      if (!gHost.input.empty() && MonotonicMs() >= gHost.lastByteMs + kEscTimeoutMs) Decode(true);
      break;
  }
}

bool KeyInBuffer() { return pc::KeyWaiting(); }

bool EscWaiting() {
  return pc::KeyWaiting(keys::kEsc) || std::any_of(gHost.queued.begin(), gHost.queued.end(),
                                                   [](const DecodedKey& k) { return k.character == keys::kEsc; });
}

// More than the PC's keyboard buffer holds (the rest wait in the queue behind it), or an Esc
// anywhere among them. They are still handled after the message, in order; but a run of
// typed-ahead keys, each showing a message (R held down after a failed search), never holds
// the reader for minutes, and Esc acts at once.
bool KeysPressing() { return !gHost.queued.empty() || EscWaiting(); }

// Input read to its end a moment ago needs no other look: a key typed since is taken at the
// next wait.
void TakeTypedAhead() {
  FeedKeyboard();
  if (gHost.drainedUs != 0 && MonotonicUs() - gHost.drainedUs < kFreshInputUs) return;
  Pump(0);
}

}  // namespace terminal
