// Keys from the console's input events into the emulated keyboard buffer: the sleeping wait
// on the console's input, the queue behind the buffer, resize events.
#include <algorithm>

#include "host/windows/console_keys.h"
#include "host/windows/windows_host.h"

namespace win {
namespace {

// Past this many keys waiting, the console's events stay unread until the program has taken
// some: they wait in the console, so no key is lost.
constexpr size_t kMaxQueuedKeys = 4096;
constexpr DWORD kEventsPerRead = 64;

void TakeKey(const pc::TypedKey& k) {
  if (gHost.queued.empty() && k.event == pc::KeyEvent::Key && !LeavesFromNotice(k) && pc::PushKey(k.scan, k.character))
    return;
  if (k.event == pc::KeyEvent::Break) BreakProgram();
  if (LeavesFromNotice(k)) LeaveFromNotice();
  gHost.queued.push_back(k);
}

void TakeEvents() {
  INPUT_RECORD records[kEventsPerRead];
  DWORD count = 0;
  if (!ReadConsoleInputW(gHost.in, records, kEventsPerRead, &count)) LostConsole();
  bool resized = false;
  for (DWORD i = 0; i < count; ++i) {
    const INPUT_RECORD& r = records[i];
    if (r.EventType == WINDOW_BUFFER_SIZE_EVENT) resized = true;
    if (r.EventType != KEY_EVENT) continue;
    const KEY_EVENT_RECORD& e = r.Event.KeyEvent;
    ConsoleKey key{e.bKeyDown != 0, e.wVirtualKeyCode, e.wVirtualScanCode, static_cast<char16_t>(e.uChar.UnicodeChar),
                   e.dwControlKeyState};
    auto pc = PcKeyOfEvent(key);
    if (!pc) continue;
    for (WORD n = std::max<WORD>(e.wRepeatCount, 1); n > 0; --n) TakeKey(*pc);
  }
  FeedKeyboard();
  if (resized && gHost.presented && ReadSize()) PresentNow();  // resizing repaints
}

}  // namespace

void FeedKeyboard() { pc::FeedQueuedKeys(gHost.queued); }

void DropKeys() {
  pc::ClearKeys();
  gHost.queued.clear();
}

void Pump(int timeoutMs) {
  if (gHost.queued.size() >= kMaxQueuedKeys) {
    DWORD sleep = timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs);
    if (gHost.breakEvent == nullptr)
      Sleep(sleep);
    else if (WaitForSingleObject(gHost.breakEvent, sleep) == WAIT_OBJECT_0)
      BreakProgram();
    return;
  }
  HANDLE waited[] = {gHost.in, gHost.breakEvent};
  DWORD count = gHost.breakEvent != nullptr ? 2 : 1;
  DWORD wait = WaitForMultipleObjects(count, waited, FALSE, timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs));
  if (wait == WAIT_OBJECT_0 + 1) BreakProgram();
  if (wait == WAIT_FAILED) LostConsole();  // no input to wait for any more: never a busy loop
  if (wait != WAIT_OBJECT_0) return;
  DWORD pending = 0;
  if (GetNumberOfConsoleInputEvents(gHost.in, &pending) && pending > 0) TakeEvents();
}

bool KeyInBuffer() { return pc::KeyWaiting(); }

bool EscWaiting() {
  return pc::KeyWaiting(0x1B) || std::any_of(gHost.queued.begin(), gHost.queued.end(),
                                             [](const pc::TypedKey& k) { return k.character == 0x1B; });
}

bool KeysPressing() { return !gHost.queued.empty() || EscWaiting(); }

void TakeTypedAhead() {
  FeedKeyboard();
  Pump(0);
}

}  // namespace win
