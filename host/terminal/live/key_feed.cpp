// Keys from the terminal into the emulated keyboard buffer: the waits that read the
// terminal's input, the decoding, the queue behind the buffer and the keys typed ahead.
#include <algorithm>
#include <csignal>
#include <string_view>
#include <vector>

#include "host/terminal/live/terminal_host_internal.h"
#include "machine/key_codes.h"

namespace terminal {
namespace {

// Past this many keys waiting, the terminal's input stays unread until the program has
// taken some: it waits in the terminal (or stops its sender), so no key is lost.
constexpr size_t kMaxQueuedKeys = 4096;
constexpr uint64_t kFreshInputUs = 1000;  // input read to its end this recently is taken as all there is

// Keys that only go into the keyboard buffer go straight in while none waits before them.
// Among a Ctrl-C, a Ctrl-Z or the Esc that leaves, each key is queued or acted on in turn,
// the buffer filled after them all: a wait in their handling sees the buffer as it was.
void TakeKeys(const pc::TypedKey* keys, size_t count) {
  bool plain = true;
  for (size_t i = 0; i < count && plain; ++i) plain = keys[i].event == pc::KeyEvent::Key && !LeavesFromNotice(keys[i]);
  for (size_t i = 0; i < count; ++i) {
    const pc::TypedKey& k = keys[i];
    if (plain && gHost.queued.empty() && pc::PushKey(k.scan, k.character)) continue;
    if (k.event == pc::KeyEvent::Break) BreakProgram();
    if (LeavesFromNotice(k)) LeaveFromNotice();
    if (k.event == pc::KeyEvent::Suspend) {
      Suspend();
      continue;
    }
    gHost.queued.push_back(k);  // one read's worth past kMaxQueuedKeys at most
  }
  FeedKeyboard();
}

// Decodes into `keys`, as long as the bytes at most (a key takes one byte or more); returns
// the bytes used.
size_t DecodeInto(std::vector<pc::TypedKey>& keys, std::string_view bytes, bool timedOut, size_t& count) {
  if (keys.size() < bytes.size()) keys.resize(bytes.size());
  return DecodeKeys(gHost.decoder, bytes, timedOut, keys.data(), keys.size(), count);
}

// Decodes the bytes kept with those just read (a read with none kept is decoded where it
// lies), keeps what may become a longer key, then takes the keys. The list of keys decoded
// is the host's spare one, so that a key costs no allocation; a decoding within this one
// (while a suspension or an output waits) makes its own.
void Decode(bool timedOut, std::string_view read = {}) {
  std::vector<pc::TypedKey> keys = std::move(gHost.decodedSpare);
  size_t count = 0;
  if (gHost.input.empty()) {
    size_t used = DecodeInto(keys, read, timedOut, count);
    if (used < read.size()) gHost.input.assign(read.substr(used));
  } else {
    gHost.input.append(read);
    gHost.input.erase(0, DecodeInto(keys, gHost.input, timedOut, count));
  }
  TakeKeys(keys.data(), count);
  gHost.decodedSpare = std::move(keys);
}

}  // namespace

void FeedKeyboard() { pc::FeedQueuedKeys(gHost.queued); }

void DropKeys() {
  pc::ClearKeys();
  gHost.queued.clear();
  gHost.input.clear();
}

// An Esc that waits for a following byte ends the sleep after its timeout.
void Pump(int timeoutMs, int otherFd, short otherEvents, bool watchInput) {
  int wait = watchInput ? ContinueFrame(timeoutMs) : timeoutMs;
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
      char bytes[kReadBytes];
      size_t got = 0;
      if (!ReadAvailable(gHost.session, bytes, got)) EndOnSignal(SIGHUP);
      gHost.lastByteMs = MonotonicMs();
      gHost.drainedUs = got < kReadBytes ? MonotonicUs() : 0;
      Decode(false, std::string_view(bytes, got));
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
                                                   [](const pc::TypedKey& k) { return k.character == keys::kEsc; });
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
