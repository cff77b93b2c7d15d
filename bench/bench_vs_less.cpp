// The reader against less, side by side in the same 80x25 pseudo-terminal (TERM
// xterm-256color, UTF-8) on the same document: plain text for less, the same text embedded
// by `tavrin make` for the reader. Each step sends the same keys to both where both know
// them, reads the output through libvterm until the screen shows the expected page and the
// output has been quiet for a while, and counts the bytes and the time to the last byte.
// Bytes are also set against the least that any program must send for the step on its own
// screen layout (bench/least_bytes.h). CPU comes from /proc/PID/schedstat over the waiting
// windows, peak memory from VmHWM in /proc/PID/status.
//
// Then the larger text: DOC's prose folded to about 52 characters a line and repeated to a
// mebibyte (about 20,000 lines), with a last line of its own; start, End and a search for
// the last line's word, each set against the same step on DOC with that last line, in CPU,
// and against less in bytes.
//
// Then Markdown in: a mebibyte of Markdown made of DOC's words, made into a reader
// (bench/markdown_make.h), its time and its peak memory per input byte. Also the first screen
// on tmux-256color (no bce), the start-up instructions of the manual's reader and `tavrin
// make` of a mebibyte in instructions per input byte, the DOS reader's search in DOSBox in
// milliseconds per KB scanned; last, a summary of the figures that the work on speed set
// goals for, before and after.
//
//   bench_vs_less DOC [--runs N] [--tavrin PATH] [--less PATH] [--markdown FILE]
//                     [--larger-only | --markdown-only | --slow-line-only | --dos-only]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/least_bytes.h"
#include "bench/markdown_make.h"
#include "machine/key_codes.h"
#include "tests/dos/dosbox_run.h"
#include "tests/e2e/harness/pty_terminal.h"
#include "tests/support/large_texts.h"

namespace {

double NowUs() {
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string TrimRight(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// What differs between the two programs: layout, command keys and texts.
struct Program {
  std::string name, path;
  std::vector<std::string> args;
  int firstRow = 1;      // screen row of the page's top line
  int pageLines = 24;    // lines on a page
  int pageForward = 24;  // lines a PgDn moves when the end is not near
  int hitAbove = 0;      // lines above a search hit on the page it shows
  std::string find, repeat, help, closeHelp, quit, dismissMessage;
  std::string promptStart, notFound, helpText;
  bool numberOnRow25 = false;  // the reader shows the bottom line's number in columns 76-79
  int statusRow = 25;          // the terminal row of the status line
  int rows = 25;               // the terminal's rows
  std::string term = "xterm-256color";
};

// The reader and less as the bench drives them: their keys, prompts, messages and page shapes.
Program TheReader(const std::string& path) {
  Program p{"reader",        path, {},       2,           23,         22,  10, "F", "R", e2e::keys::kF1, "x",
            e2e::keys::kEsc, "",   "Find: ", "NOT FOUND", "- Help -", true};
  return p;
}
Program Less(const std::string& lessPath, const std::string& doc) {
  Program p{"less",
            lessPath,
            {doc},
            1,
            24,
            24,
            0,
            "/",
            "n",
            "h",
            "q",
            "q",
            "\r",
            "/",
            "Pattern not found",
            "SUMMARY OF LESS COMMANDS",
            false};
  return p;
}

// The program on a terminal of 24 rows: the reader shows its screen rows 2 to 25 there, less
// has a line less on its pages.
Program On24Rows(Program p) {
  if (p.numberOnRow25) {
    p.firstRow -= 1;
  } else {
    p.pageLines -= 1;
    p.pageForward -= 1;
  }
  p.statusRow = 24;
  p.rows = 24;
  return p;
}

struct Measured {
  size_t bytes = 0, least = 0;
  double ms = 0;
  bool ok = true;
};

static_assert(bench::kRgbBase == e2e::kRgbColorBase, "the model prices the colours the terminal reports");

bench::Screen Snapshot(const e2e::PtyTerminal& t) {
  bench::Screen s(t.Rows(), t.Columns());
  for (int r = 0; r < t.Rows(); ++r)
    for (int c = 0; c < t.Columns(); ++c) {
      e2e::ScreenCell cell = t.CellAt(r + 1, c + 1);
      bench::Cell& out = s.At(r, c);
      out.glyph = cell.text;
      out.attr = bench::Attr{cell.fg, cell.bg, cell.bold, cell.underline, cell.blink, cell.reverse};
    }
  s.cursorVisible = t.CursorVisible();
  int row, column;
  t.CursorPosition(row, column);
  s.cursorRow = row - 1;
  s.cursorColumn = column - 1;
  return s;
}

double CpuMs(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  double ns = 0;
  in >> ns;
  return ns / 1e6;
}

long PeakKb(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

class Session {
 public:
  Session(const Program& p, const std::vector<std::string>& lines, const e2e::Spawn& spawn, double startUs)
      : p_(p), lines_(lines), term_(spawn), startUs_(startUs) {
    model_.cursorVisible = true;
    shown_ = bench::Screen(spawn.rows, spawn.columns);
  }

  e2e::PtyTerminal& Term() { return term_; }
  int LastTop() const { return static_cast<int>(lines_.size()) - p_.pageLines + 1; }

  // The page whose top line is `top`, and the program's status row in order. The quick test
  // looks at the first two and the last two lines only, which tells the pages of this
  // document apart; it keeps the reading of the screen from delaying the timing.
  bool PageShows(int top, bool quick = false) const {
    for (int i = 0; i < p_.pageLines; ++i) {
      if (quick && i == 2) i = p_.pageLines - 2;
      size_t line = static_cast<size_t>(top + i - 1);
      std::string expected = line < lines_.size() ? TrimRight(lines_[line]) : "";
      if (TrimRight(term_.RowText(p_.firstRow + i)) != expected) return false;
    }
    std::string status = term_.RowText(p_.statusRow);
    if (p_.numberOnRow25) {  // the row ends with the bottom line's number (the row is UTF-8)
      std::string number = std::to_string(top + p_.pageLines - 1), s = TrimRight(status);
      return s.size() > number.size() && s.compare(s.size() - number.size(), number.size(), number) == 0 &&
             !std::isdigit(static_cast<unsigned char>(s[s.size() - number.size() - 1])) &&
             status.find("NOT FOUND") == std::string::npos;
    }
    std::string s = TrimRight(status);
    return s == ":" || s == "(END)" || s.find("block") != std::string::npos || s.find(".txt") != std::string::npos;
  }

  bool RowHas(int row, const std::string& text) const { return term_.RowText(row).find(text) != std::string::npos; }

  // Sends the keys and reads until `done` holds and the output has been quiet for quietMs.
  // Times run from the send (or the start) to the last byte.
  Measured Step(const std::string& keys, const std::function<bool()>& done, int quietMs = 80, bool fromStart = false) {
    Measured m;
    size_t mark = term_.BytesWritten(), seen = mark;
    double sent = fromStart ? startUs_ : NowUs();
    double last = sent;
    if (!keys.empty()) term_.Send(keys);
    m.ok = term_.WaitUntil(
        [&] {
          if (term_.BytesWritten() != seen) {
            seen = term_.BytesWritten();
            last = NowUs();
          }
          return done() && (quietMs == 0 || NowUs() - last >= quietMs * 1000.0);
        },
        20000, 0);
    m.bytes = term_.BytesWritten() - mark;
    m.ms = (last - sent) / 1000.0;
    m.least = Least();
    return m;
  }

  // The least bytes from the screen seen last to the one shown now.
  size_t Least() {
    bench::Screen now = Snapshot(term_);
    size_t n = bench::LeastBytes(shown_, now, model_);
    shown_ = now;
    return n;
  }

  // The least bytes from `before` to the screen shown now, for a model that starts with the
  // cursor where `before` shows it and otherwise as the steps before left it; the model's own
  // state and screen are left as they were.
  size_t LeastFrom(const bench::Screen& before) const {
    bench::TerminalModel model = model_;
    model.row = before.cursorRow;
    model.column = before.cursorColumn;
    model.cursorKnown = true;
    model.cursorVisible = before.cursorVisible;
    return bench::LeastBytes(before, Snapshot(term_), model);
  }

  // CPU time used while the program waits, over `ms` of reading its output.
  double CpuOver(int ms) {
    double before = CpuMs(term_.Pid());
    double end = NowUs() + ms * 1000.0;
    term_.WaitUntil([&] { return NowUs() >= end; }, ms + 1000, 0);
    return CpuMs(term_.Pid()) - before;
  }

 private:
  const Program& p_;
  const std::vector<std::string>& lines_;
  e2e::PtyTerminal term_;
  double startUs_;
  bench::TerminalModel model_;
  bench::Screen shown_;
};

// The figures of one run of one program.
struct Figures {
  std::map<std::string, Measured> steps;
  std::vector<std::string> order;  // the steps as they ran
  std::map<std::string, double> cpuMs;
  long peakKb = -1;
  std::vector<std::string> problems;
  std::vector<double> holdKeyMs;  // each paced Down's time from the key to its last byte
  double holdCpuMs = 0;           // CPU over the paced hold
  bool shown = true;              // false: the first screen did not come, nothing else ran
};

const std::string kDown = e2e::keys::kDown, kPgDn = e2e::keys::kPgDn, kEnd = e2e::keys::kEnd, kHome = e2e::keys::kHome;
const std::string kMissWord = "zzzq";
// Before its first screen a full-screen program must take the alternate screen and put the
// keypad in the mode whose keys the benchmark sends: xterm-256color's smcup and smkx,
// ESC [ ? 1 0 4 9 h ESC [ 2 2 ; 0 ; 0 t and ESC [ ? 1 h ESC =. Both programs send them.
constexpr size_t kScreenEntryBytes = 18 + 7;

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return s;
}

// The lines (1-based) that hold the word, in any case.
std::vector<int> LinesWith(const std::vector<std::string>& lines, const std::string& word) {
  std::vector<int> found;
  for (size_t i = 0; i < lines.size(); ++i)
    if (Lower(lines[i]).find(word) != std::string::npos) found.push_back(static_cast<int>(i) + 1);
  return found;
}

// A word for the search hit that both programs find in the same lines: written only in
// lower case (less's search heeds case, the reader's does not), first met beyond the first
// two pages and again a page later, both far enough from the end for less to put the line
// on its top row; of those, the one first met nearest to 70 % of the document.
std::string SearchWord(const std::vector<std::string>& lines) {
  std::map<std::string, bool> words;
  for (const std::string& line : lines) {
    std::string word;
    for (char c : line + " ") {
      if (c >= 'a' && c <= 'z') {
        word += c;
      } else {
        if (word.size() >= 6) words[word] = true;
        word.clear();
      }
    }
  }
  int count = static_cast<int>(lines.size()), target = count * 7 / 10;
  std::string best;
  int bestDistance = 1 << 30;
  for (const auto& [word, seen] : words) {
    std::vector<int> at = LinesWith(lines, word);
    if (at.size() < 2 || at[0] <= 50 || at[1] < at[0] + 24 || at[1] > count - 24) continue;
    bool lowerOnly = true;
    for (int n : at) lowerOnly = lowerOnly && lines[static_cast<size_t>(n - 1)].find(word) != std::string::npos;
    int distance = std::abs(at[0] - target);
    if (lowerOnly && distance < bestDistance) {
      best = word;
      bestDistance = distance;
    }
  }
  return best;
}

// Records the step; `top` is the page it must leave (0: none), checked line by line.
void Expect(Figures& f, const std::string& step, Measured m, Session& s, int top = 0) {
  if (top > 0 && m.ok) m.ok = s.PageShows(top);
  if (!f.steps.count(step)) f.order.push_back(step);
  f.steps[step] = m;
  if (getenv("BENCH_VERBOSE"))
    fprintf(stderr, "  %s: %zu bytes, least %zu, %.2f ms\n", step.c_str(), m.bytes, m.least, m.ms);
  if (m.ok) return;
  f.problems.push_back(step + ": the expected screen did not come");
  fprintf(stderr, "%s: the expected screen did not come; the screen shows:\n%s", step.c_str(),
          s.Term().ScreenText().c_str());
}

e2e::Spawn SpawnOf(const Program& p) {
  e2e::Spawn spawn;
  spawn.program = p.path;
  spawn.args = p.args;
  spawn.rows = p.rows;
  spawn.env = {{"TERM", p.term}, {"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}, {"LESSHISTFILE", "-"}};
  return spawn;
}

// One run of every step. `waits`: with the windows that measure CPU while the program waits.
Figures RunOnce(const Program& p, const std::vector<std::string>& lines, const std::string& word, bool waits = true) {
  Figures f;
  double start = NowUs();
  Session s(p, lines, SpawnOf(p), start);
  int top = 1;
  auto page = [&](int t) { return [&s, t] { return s.PageShows(t, true); }; };
  auto idleCpu = [&](const std::string& name, int ms) {
    if (waits) f.cpuMs[name] = s.CpuOver(ms);
  };

  // A reader that cannot show its page on this terminal says so at once.
  auto firstPage = [&] {
    return s.PageShows(1, true) || s.Term().ScreenText().find("needs a terminal") != std::string::npos;
  };
  Measured first = s.Step("", firstPage, 200, true);
  first.least += kScreenEntryBytes;
  Expect(f, "first screen", first, s, 1);
  if (!f.steps["first screen"].ok) {
    f.shown = false;
    return f;
  }
  idleCpu("waiting for a key (3 s)", 3000);

  ++top;
  Expect(f, "Down (first)", s.Step(kDown, page(top)), s, top);
  std::vector<Measured> later;
  for (int i = 0; i < 21; ++i) later.push_back(s.Step(kDown, page(++top)));
  std::sort(later.begin(), later.end(), [](const Measured& a, const Measured& b) {
    return a.bytes * 1000 / std::max<size_t>(a.least, 1) < b.bytes * 1000 / std::max<size_t>(b.least, 1);
  });
  Expect(f, "Down (later, median of 21)", later[later.size() / 2], s);

  top += p.pageForward;
  Expect(f, "PgDn", s.Step(kPgDn, page(top)), s, top);
  Expect(f, "End", s.Step(kEnd, page(s.LastTop())), s, s.LastTop());
  Expect(f, "Home", s.Step(kHome, page(1)), s, 1);

  // A search hit: the prompt, the word typed key by key, Enter; then Repeat.
  Expect(f, "search: prompt", s.Step(p.find, [&] { return s.RowHas(p.statusRow, p.promptStart); }), s);
  Measured typing;
  for (size_t i = 1; i <= word.size(); ++i) {
    Measured m = s.Step(
        word.substr(i - 1, 1), [&] { return s.RowHas(p.statusRow, word.substr(0, i)); }, 30);
    typing.bytes += m.bytes;
    typing.least += m.least;
    typing.ms += m.ms;
    typing.ok = typing.ok && m.ok;
  }
  Expect(f, "search: typing " + std::to_string(word.size()) + " letters", typing, s);
  std::vector<int> at = LinesWith(lines, word);
  int hit = at[0];
  Expect(f, "search: Enter (hit)", s.Step("\r", page(hit - p.hitAbove)), s, hit - p.hitAbove);
  int next = at[1];
  Expect(f, "Repeat (next hit)", s.Step(p.repeat, page(next - p.hitAbove)), s, next - p.hitAbove);
  s.Step(kHome, page(1));

  // A search that fails: the message, and what the program does while it is shown.
  s.Step(p.find, [&] { return s.RowHas(p.statusRow, p.promptStart); });
  s.Step(kMissWord, [&] { return s.RowHas(p.statusRow, kMissWord); });
  s.Step(
      "\r", [&] { return s.RowHas(p.statusRow, p.notFound); }, 0);
  // The reader's message goes after two seconds; the window ends before that redraw.
  idleCpu("during the message (1.8 s)", 1800);
  if (p.dismissMessage.empty()) {
    s.Step("", [&] { return !s.RowHas(p.statusRow, p.notFound) && s.PageShows(1); });
  } else {
    s.Step(p.dismissMessage, page(1));
  }

  // The help box waiting for a key.
  if (!s.Step(p.help, [&] { return s.Term().ScreenText().find(p.helpText) != std::string::npos; }).ok)
    f.problems.push_back("the help did not show");
  idleCpu("in the help box (3 s)", 3000);
  s.Step(p.closeHelp, page(1));

  // Holding Down through the whole document, one key at a time: each key is sent when the
  // page of the one before is shown; the time is the sum of the keys' times.
  // The CPU of its first 1000 keys is the paced hold's.
  Measured hold;
  size_t mark = s.Term().BytesWritten();
  double cpuStart = CpuMs(s.Term().Pid());
  for (top = 1; top < s.LastTop();) {
    Measured m = s.Step(kDown, page(++top), 0);
    hold.least += m.least;
    hold.ms += m.ms;
    f.holdKeyMs.push_back(m.ms);
    if (top == 1001) f.holdCpuMs = CpuMs(s.Term().Pid()) - cpuStart;
    if (!m.ok) {
      hold.ok = false;
      break;
    }
  }
  s.Term().Settle(100, 2000);
  hold.bytes = s.Term().BytesWritten() - mark;
  hold.least += s.Least();
  Expect(f, "Down held through the document, one key at a time", hold, s, s.LastTop());
  s.Step(kHome, page(1));

  // A thousand Downs typed ahead at once.
  std::string flood;
  for (int i = 0; i < 1000; ++i) flood += kDown;
  Expect(f, "1000 Downs flooded", s.Step(flood, page(1001), 200), s, 1001);

  f.peakKb = PeakKb(s.Term().Pid());
  s.Term().Send(p.quit);
  if (s.Term().WaitExit(5000) != 0) f.problems.push_back("did not quit with exit code 0");
  return f;
}

// The floor: CPU for 1000 keys of a program that only reads each and writes 50 bytes, each
// key sent when the bytes of the one before have come.
double FloorCpuMs(const std::string& path) {
  e2e::Spawn spawn;
  spawn.program = path;
  e2e::PtyTerminal t(spawn);
  t.Settle(100, 1000);
  double before = CpuMs(t.Pid());
  for (int i = 0; i < 1000; ++i) {
    size_t want = t.BytesWritten() + 50;
    t.Send(kDown);
    if (!t.WaitUntil([&] { return t.BytesWritten() >= want; }, 5000, 0)) return 0;
  }
  return CpuMs(t.Pid()) - before;
}

// The slow line: 9600 bit/s, Down held for 5 s as a keyboard repeats it, then let go.
struct SlowLine {
  double ms = 0;          // from the last key to the final screen
  size_t bytesAfter = 0;  // what the line still carried after the last key
  size_t least = 0;       // the least bytes from the screen shown at the last key to the final one
  size_t queued = 0;      // bytes written and not carried yet (queued in the pty) at the last key
  int keys = 0;
  bool ok = false;
};

constexpr int kSlowLineBits = 9600, kRepeatMs = 33, kHoldMs = 5000;
constexpr double kSlowLineBytesPerSecond = kSlowLineBits / 10.0;  // ten bits a byte
constexpr double kMaxOverLeastTime = 1.2;

// The time the line takes to carry `bytes`, in ms.
double LineMs(double bytes) { return bytes * 1000.0 / kSlowLineBytesPerSecond; }

// `moreKeys` beyond the hold's: the runs let go at other moments of the frames on the line.
SlowLine RunSlowLine(const Program& p, const std::vector<std::string>& lines, int moreKeys = 0) {
  e2e::Spawn spawn = SpawnOf(p);
  spawn.lineBitsPerSecond = kSlowLineBits;
  Session s(p, lines, spawn, NowUs());
  SlowLine r;
  if (!s.Term().WaitUntil([&] { return s.PageShows(1); }, 30000, 0)) return r;
  s.Term().Settle(300, 30000);
  // A key at 0, 33, 66 ms ... up to the hold's end; the time runs from the last one's sending.
  const int kKeys = kHoldMs / kRepeatMs + 1 + moreKeys;
  double start = NowUs();
  for (int i = 0; i < kKeys - 1; ++i) {
    s.Term().Send(kDown);
    ++r.keys;
    double wait = start + r.keys * kRepeatMs * 1000.0 - NowUs();
    if (wait > 0) s.Term().ReadFor(static_cast<int>(wait / 1000.0));
  }
  s.Term().Send(kDown);
  ++r.keys;
  double last = NowUs();
  size_t mark = s.Term().BytesWritten();
  r.queued = s.Term().BytesQueued();
  // What the terminal shows when the key is let go: what the line has carried so far.
  bench::Screen shown = Snapshot(s.Term());
  int top = std::min(1 + r.keys, s.LastTop());
  r.ok = s.Term().WaitUntil([&] { return s.PageShows(top); }, 120000, 0);
  r.ms = (NowUs() - last) / 1000.0;
  r.bytesAfter = s.Term().BytesWritten() - mark;
  if (r.ok) r.least = s.LeastFrom(shown);
  if (getenv("BENCH_VERBOSE"))
    fprintf(stderr, "  %s slow line: %.0f ms, %zu bytes after the key (%zu queued), least %zu\n", p.name.c_str(), r.ms,
            r.bytesAfter, r.queued, r.least);
  return r;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The value below which nine in ten of v lie.
double Percentile90(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() * 9 / 10];
}

struct Summary {
  std::map<std::string, Measured> steps;  // medians
  std::map<std::string, double> cpuMs;
  long peakKb = 0;
  std::vector<std::string> order, cpuOrder;
  std::vector<std::string> problems;
  double holdCpuMs = 0, keyMedianMs = 0, keyP90Ms = 0;  // the paced hold
  bool shown = true;
};

Summary Summarise(const std::vector<Figures>& runs) {
  Summary s;
  std::vector<double> holdCpu, keyMs;
  for (const Figures& f : runs) {
    s.shown = s.shown && f.shown;
    holdCpu.push_back(f.holdCpuMs);
    keyMs.insert(keyMs.end(), f.holdKeyMs.begin(), f.holdKeyMs.end());
  }
  s.holdCpuMs = Median(holdCpu);
  s.keyMedianMs = Median(keyMs);
  s.keyP90Ms = Percentile90(keyMs);
  if (!s.shown) return s;
  s.order = runs[0].order;
  for (const auto& [name, v] : runs[0].cpuMs) s.cpuOrder.push_back(name);
  for (const std::string& name : s.order) {
    std::vector<double> bytes, least, ms;
    for (const Figures& f : runs) {
      bytes.push_back(static_cast<double>(f.steps.at(name).bytes));
      least.push_back(static_cast<double>(f.steps.at(name).least));
      ms.push_back(f.steps.at(name).ms);
    }
    s.steps[name] = Measured{static_cast<size_t>(Median(bytes)), static_cast<size_t>(Median(least)), Median(ms), true};
  }
  for (const std::string& name : s.cpuOrder) {
    std::vector<double> v;
    for (const Figures& f : runs) v.push_back(f.cpuMs.at(name));
    s.cpuMs[name] = Median(v);
  }
  std::vector<double> peaks;
  for (const Figures& f : runs) {
    peaks.push_back(static_cast<double>(f.peakKb));
    for (const std::string& problem : f.problems) s.problems.push_back(problem);
  }
  s.peakKb = static_cast<long>(Median(peaks));
  return s;
}

std::string Fixed(double v, int decimals = 2) {
  char buffer[32];
  snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
  return buffer;
}

// The targets, as ratios: the reader's bytes to the least and to less's bytes, its time to
// less's. Every step has the first: at most 1.1 times the least.
constexpr double kMaxOverLeast = 1.1;
struct Target {
  std::string step;
  double maxOverLess = 0;      // bytes, 0: none
  double maxTimeOverLess = 0;  // 0: none
  bool fasterThanLess = false;
};

const std::vector<Target> kTargets = {
    {"first screen", 0, 0.5, false},
    {"1000 Downs flooded", 0.1, 0, true},
};

std::string Met(bool met) { return met ? ": met" : ": **missed**"; }

// The figures the summary at the end of the report sets against their goals, filled in by
// the parts of the run that measure them (0 or -1: not measured).
struct IssueFigures {
  double readerHoldCpuMs = 0, lessHoldCpuMs = 0, floorMs = 0;
  double slowRatio = 0, denseRatio = 0;
  double largePaintMs = 0, smallPaintMs = 0, lessLargePaintMs = 0;
  long largePeakKb = -1, lessLargePeakKb = -1;
  uint64_t largeStart = 0, manualStart = 0, down = 0;
  double tmuxReaderBytes = 0, tmuxLessBytes = 0;
  double makePlain = 0, makeWrapFits = 0, makeWrapFolds = 0;  // instructions per input byte
  double dosMsPerKb = 0;                                      // 0: not measured
};
IssueFigures gIssue;

// The table of the steps, each against its targets.
std::string StepsTable(const Summary& reader, const Summary& less, bool& allMet) {
  std::ostringstream out;
  out << "| Step | reader bytes | least | reader/least | less bytes | less least | less/least | reader/less bytes "
         "| reader ms | less ms | reader/less time | target |\n";
  out << "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|\n";
  for (const std::string& name : reader.order) {
    const Measured& r = reader.steps.at(name);
    const Measured& l = less.steps.at(name);
    double rl = r.least ? double(r.bytes) / r.least : 0, ll = l.least ? double(l.bytes) / l.least : 0;
    double bytesRatio = l.bytes ? double(r.bytes) / l.bytes : 0, timeRatio = l.ms > 0 ? r.ms / l.ms : 0;
    bool met = rl <= kMaxOverLeast;
    std::string text = "≤ " + Fixed(kMaxOverLeast, 1) + "× least";
    for (const Target& t : kTargets) {
      if (t.step != name) continue;
      if (t.maxOverLess > 0) {
        text += ", ≤ " + Fixed(t.maxOverLess, 1) + "× less's bytes";
        met = met && bytesRatio <= t.maxOverLess;
      }
      if (t.maxTimeOverLess > 0) {
        text += ", ≤ " + Fixed(t.maxTimeOverLess, 1) + "× less's time";
        met = met && timeRatio <= t.maxTimeOverLess;
      }
      if (t.fasterThanLess) {
        text += ", sooner than less";
        met = met && r.ms < l.ms;
      }
    }
    allMet = allMet && met;
    out << "| " << name << " | " << r.bytes << " | " << r.least << " | " << Fixed(rl) << " | " << l.bytes << " | "
        << l.least << " | " << Fixed(ll) << " | " << Fixed(bytesRatio) << " | " << Fixed(r.ms, 1) << " | "
        << Fixed(l.ms, 1) << " | " << Fixed(timeRatio) << " | " << text << Met(met) << " |\n";
  }
  return out.str();
}

// The paced hold: CPU for its first 1000 keys, and the time of each key to its last byte.
std::string HoldTable(const Summary& reader, const Summary& less, double floorMs, bool& allMet) {
  std::ostringstream out;
  out << "| Down held, one key at a time | reader | less | reader/less | target |\n|---|---:|---:|---:|---|\n";
  auto row = [&](const std::string& name, double r, double l, double most, const std::string& target, int decimals) {
    bool met = l > 0 && r / l <= most;
    allMet = allMet && met;
    out << "| " << name << " | " << Fixed(r, decimals) << " | " << Fixed(l, decimals) << " | "
        << Fixed(l > 0 ? r / l : 0) << " | " << target << Met(met) << " |\n";
  };
  row("CPU ms for 1000 keys", reader.holdCpuMs, less.holdCpuMs, 0.5, "≤ 0.5× less's", 1);
  if (floorMs > 0)
    out << "| the floor: CPU ms for 1000 keys of a program that only reads each and writes 50 bytes | "
        << Fixed(floorMs, 1) << " | " << Fixed(floorMs, 1) << " | "
        << Fixed(less.holdCpuMs > 0 ? floorMs / less.holdCpuMs : 0) << " | under both; the ratio is floor/less's |\n";
  row("key to last byte, median ms", reader.keyMedianMs, less.keyMedianMs, 1.0, "≤ less's", 3);
  out << "| key to last byte, 90th percentile ms | " << Fixed(reader.keyP90Ms, 3) << " | " << Fixed(less.keyP90Ms, 3)
      << " | " << Fixed(less.keyP90Ms > 0 ? reader.keyP90Ms / less.keyP90Ms : 0) << " |  |\n";
  return out.str();
}

std::string WaitingTable(const Summary& reader, const Summary& less, bool& allMet) {
  std::ostringstream out;
  out << "| Waiting | reader CPU ms | less CPU ms | target |\n|---|---:|---:|---|\n";
  for (const std::string& name : reader.cpuOrder) {
    double r = reader.cpuMs.at(name), l = less.cpuMs.at(name);
    bool met = r < 1.0;  // below a millisecond over the window: no wake-ups worth the name
    allMet = allMet && met;
    out << "| " << name << " | " << Fixed(r, 3) << " | " << Fixed(l, 3) << " | none measurable (< 1 ms)" << Met(met)
        << " |\n";
  }
  return out.str();
}

std::string MemoryTable(const Summary& reader, const Summary& less, bool& allMet) {
  std::ostringstream out;
  bool met = reader.peakKb < less.peakKb;
  allMet = allMet && met;
  out << "| Peak memory (VmHWM) | reader kB | less kB | reader/less | target |\n|---|---:|---:|---:|---|\n";
  out << "| before quitting | " << reader.peakKb << " | " << less.peakKb << " | "
      << Fixed(less.peakKb ? double(reader.peakKb) / less.peakKb : 0) << " | below less's" << Met(met) << " |\n";
  return out.str();
}

std::string SlowLineTable(const std::vector<SlowLine>& reader, const std::vector<SlowLine>& less, bool& allMet,
                          const std::string& text = "", double* ratioOut = nullptr) {
  auto median = [](const std::vector<SlowLine>& runs, const std::function<double(const SlowLine&)>& of) {
    std::vector<double> v;
    for (const SlowLine& r : runs) v.push_back(of(r));
    return Median(v);
  };
  auto ms = [](const SlowLine& r) { return r.ms; };
  auto after = [](const SlowLine& r) { return static_cast<double>(r.bytesAfter); };
  auto least = [](const SlowLine& r) { return static_cast<double>(r.least); };
  auto queued = [](const SlowLine& r) { return static_cast<double>(r.queued); };
  auto leastMs = [](const SlowLine& r) { return LineMs(static_cast<double>(r.least)); };
  // Each run's time over its own least, then the median of those.
  auto overLeast = [](const SlowLine& r) { return r.least ? r.ms / LineMs(static_cast<double>(r.least)) : 0.0; };
  bool ok = true;
  for (const auto* runs : {&reader, &less})
    for (const SlowLine& r : *runs) ok = ok && r.ok;
  double ratio = median(reader, overLeast);
  bool met = ok && ratio <= kMaxOverLeastTime;
  allMet = allMet && met;
  if (ratioOut) *ratioOut = ok ? ratio : 0;
  std::ostringstream out;
  int fewest = reader.empty() ? 0 : reader.front().keys, most = reader.empty() ? 0 : reader.back().keys;
  out << "| " << kSlowLineBits << " bit/s, Down held " << kHoldMs / 1000 << " s (a key every " << kRepeatMs << " ms, "
      << fewest << (most > fewest ? " to " + std::to_string(most) : std::string()) << " keys)" << text
      << " | reader | less | target |\n|---|---:|---:|---|\n";
  out << "| from the last key to the final screen, ms | " << Fixed(median(reader, ms), 0) << " | "
      << Fixed(median(less, ms), 0) << " |  |\n";
  out << "| bytes the line carried after the last key | " << Fixed(median(reader, after), 0) << " | "
      << Fixed(median(less, after), 0) << " |  |\n";
  out << "| of which queued in the pty when the key was let go | " << Fixed(median(reader, queued), 0) << " | "
      << Fixed(median(less, queued), 0) << " |  |\n";
  out << "| least bytes from the screen shown at the last key to the final screen | " << Fixed(median(reader, least), 0)
      << " | " << Fixed(median(less, least), 0) << " |  |\n";
  out << "| the least's time on the line, ms | " << Fixed(median(reader, leastMs), 0) << " | "
      << Fixed(median(less, leastMs), 0) << " |  |\n";
  out << "| time over the least's time | " << Fixed(ratio) << " | " << Fixed(median(less, overLeast)) << " | ≤ "
      << Fixed(kMaxOverLeastTime, 1) << "×" << Met(met) << " |\n";
  if (!ok) out << "\nThe final screen did not come in every run.\n";
  return out.str();
}

struct AllFigures {
  Summary reader, less, reader24, less24;
  std::vector<SlowLine> readerSlow, lessSlow;
  std::vector<SlowLine> readerDense, lessDense;  // the slow line on a page of full lines
  double floorMs = 0;                            // median CPU of the floor program for 1000 keys
};

std::string Report(const AllFigures& all, int runs, bool& allMet) {
  std::ostringstream out;
  allMet = true;
  out << "Medians of " << runs
      << " runs. Bytes: what the program wrote for the step; least: the model's least for "
         "the step on the program's own screen (see below); ms: from the key to the last byte.\n\n";
  if (!all.reader.shown || !all.less.shown) {
    allMet = false;
    return "The first screen did not come: nothing measured.";
  }
  out << StepsTable(all.reader, all.less, allMet) << "\n";
  out << HoldTable(all.reader, all.less, all.floorMs, allMet) << "\n";
  out << WaitingTable(all.reader, all.less, allMet) << "\n";
  out << MemoryTable(all.reader, all.less, allMet) << "\n";
  out << "On a terminal of 24 rows:\n\n";
  if (all.reader24.shown && all.less24.shown) {
    out << StepsTable(all.reader24, all.less24, allMet) << "\n" << HoldTable(all.reader24, all.less24, 0, allMet);
  } else {
    out << "the reader does not show its page on 24 rows (it shows the notice of the size it needs).\n";
  }
  out << "\n" << SlowLineTable(all.readerSlow, all.lessSlow, allMet, "", &gIssue.slowRatio);
  if (!all.readerDense.empty())
    out << "\n"
        << SlowLineTable(all.readerDense, all.lessDense, allMet, ", on the dense text: lines of 79 columns",
                         &gIssue.denseRatio);
  gIssue.readerHoldCpuMs = all.reader.holdCpuMs;
  gIssue.lessHoldCpuMs = all.less.holdCpuMs;
  gIssue.floorMs = all.floorMs;
  for (const Summary* s : {&all.reader, &all.reader24})
    for (const std::string& problem : s->problems) out << "\nreader: " << problem;
  for (const Summary* s : {&all.less, &all.less24})
    for (const std::string& problem : s->problems) out << "\nless: " << problem;
  return out.str();
}

// --- the larger text ---

const std::string kLastWord = "terminus";
const std::string kLastLine = "and here the document ends with the word terminus";

// The three steps on one document: bytes and CPU of each.
struct LargerRun {
  Measured start, end, find;
  double startCpu = 0, endCpu = 0, findCpu = 0;
  long peakKb = -1;  // VmHWM after the three steps
  bool ok = true;
};

LargerRun RunLargerSteps(const Program& p, const std::vector<std::string>& lines) {
  LargerRun r;
  double startUs = NowUs();
  Session s(p, lines, SpawnOf(p), startUs);
  r.start = s.Step(
      "", [&] { return s.PageShows(1, true); }, 200, true);
  r.startCpu = CpuMs(s.Term().Pid());
  double before = CpuMs(s.Term().Pid());
  r.end = s.Step(kEnd, [&] { return s.PageShows(s.LastTop()); });
  r.endCpu = CpuMs(s.Term().Pid()) - before;
  s.Step(kHome, [&] { return s.PageShows(1, true); });
  s.Step(p.find, [&] { return s.RowHas(p.statusRow, p.promptStart); });
  s.Step(
      kLastWord, [&] { return s.RowHas(p.statusRow, kLastWord); }, 30);
  // The hit: the last line on the page, the prompt gone.
  auto hit = [&] {
    for (int row = p.firstRow; row < p.firstRow + p.pageLines; ++row)
      if (TrimRight(s.Term().RowText(row)) == kLastLine) return !s.RowHas(p.statusRow, kLastWord);
    return false;
  };
  before = CpuMs(s.Term().Pid());
  r.find = s.Step("\r", hit);
  r.findCpu = CpuMs(s.Term().Pid()) - before;
  r.ok = r.start.ok && r.end.ok && r.find.ok;
  r.peakKb = PeakKb(s.Term().Pid());
  if (!r.ok)
    fprintf(stderr, "%s on %zu lines: start %d, End %d, find %d; the screen shows:\n%s", p.name.c_str(), lines.size(),
            r.start.ok, r.end.ok, r.find.ok, s.Term().ScreenText().c_str());
  s.Term().Send(p.quit);
  s.Term().WaitExit(5000);
  return r;
}

// Medians over the runs.
LargerRun MedianRun(const std::vector<LargerRun>& runs) {
  LargerRun m;
  auto median = [&](auto field) {
    std::vector<double> v;
    for (const LargerRun& r : runs) v.push_back(field(r));
    return Median(v);
  };
  m.startCpu = median([](const LargerRun& r) { return r.startCpu; });
  m.start.ms = median([](const LargerRun& r) { return r.start.ms; });
  m.peakKb = static_cast<long>(median([](const LargerRun& r) { return double(r.peakKb); }));
  m.endCpu = median([](const LargerRun& r) { return r.endCpu; });
  m.findCpu = median([](const LargerRun& r) { return r.findCpu; });
  m.start.bytes = static_cast<size_t>(median([](const LargerRun& r) { return double(r.start.bytes); }));
  m.end.bytes = static_cast<size_t>(median([](const LargerRun& r) { return double(r.end.bytes); }));
  m.find.bytes = static_cast<size_t>(median([](const LargerRun& r) { return double(r.find.bytes); }));
  for (const LargerRun& r : runs) m.ok = m.ok && r.ok;
  return m;
}

struct LargerFigures {
  LargerRun readerSmall, readerLarge, lessSmall, lessLarge;
  size_t smallChars = 0, largeChars = 0, smallLines = 0, largeLines = 0;
};

// The larger text's first paint (from exec to the last byte of the first screen) and the peak
// memory after the three steps, against less on the same text and the reader of the small one.
std::string LargerStartTable(const LargerFigures& f, bool& allMet) {
  double large = f.readerLarge.start.ms, small = f.readerSmall.start.ms, less = f.lessLarge.start.ms;
  long peak = f.readerLarge.peakKb, lessPeak = f.lessLarge.peakKb;
  bool ok = f.readerLarge.ok && f.readerSmall.ok && f.lessLarge.ok;
  bool paintMet = ok && large <= less && large <= 1.2 * small, peakMet = ok && peak > 0 && peak < lessPeak;
  allMet = allMet && paintMet && peakMet;
  gIssue.largePaintMs = large;
  gIssue.smallPaintMs = small;
  gIssue.lessLargePaintMs = less;
  gIssue.largePeakKb = peak;
  gIssue.lessLargePeakKb = lessPeak;
  std::ostringstream out;
  out << "| The larger text's start | reader, small | reader, larger | less, larger | reader/less, larger | target "
         "|\n|---|---:|---:|---:|---:|---|\n";
  out << "| first paint, ms | " << Fixed(small, 2) << " | " << Fixed(large, 2) << " | " << Fixed(less, 2) << " | "
      << Fixed(less > 0 ? large / less : 0) << " | at most less's, ≤ 1.2× the small text's" << Met(paintMet) << " |\n";
  out << "| peak memory (VmHWM), kB | " << f.readerSmall.peakKb << " | " << peak << " | " << lessPeak << " | "
      << Fixed(lessPeak > 0 ? double(peak) / lessPeak : 0) << " | below less's" << Met(peakMet) << " |\n";
  return out.str();
}

std::string LargerTable(const LargerFigures& f, int runs, bool& allMet) {
  std::ostringstream out;
  out << "The larger text: " << f.largeChars << " characters in " << f.largeLines << " lines, against " << f.smallChars
      << " characters in " << f.smallLines << " lines (the same prose, the same last line). Medians of " << runs
      << " runs; CPU ms of the program for the step (for the start: from exec to the first screen).\n\n";
  out << "| Step | reader CPU ms, small | reader CPU ms, larger | larger/small | less CPU ms, larger | reader bytes, "
         "larger | less bytes, larger | target |\n";
  out << "|---|---:|---:|---:|---:|---:|---:|---|\n";
  struct Row {
    const char* name;
    double LargerRun::*cpu;
    Measured LargerRun::*step;
  };
  const Row rows[] = {{"start", &LargerRun::startCpu, &LargerRun::start},
                      {"End", &LargerRun::endCpu, &LargerRun::end},
                      {"find a word in the last line", &LargerRun::findCpu, &LargerRun::find}};
  for (const Row& row : rows) {
    double small = f.readerSmall.*row.cpu, large = f.readerLarge.*row.cpu;
    // Below a tenth of a millisecond the clock's grain decides the ratio: such a step meets it.
    double ratio = small > 0 ? large / small : 0;
    size_t rb = (f.readerLarge.*row.step).bytes, lb = (f.lessLarge.*row.step).bytes;
    bool met = (ratio <= 2.0 || large < 0.1) && rb < lb && f.readerLarge.ok && f.readerSmall.ok;
    allMet = allMet && met;
    out << "| " << row.name << " | " << Fixed(small, 3) << " | " << Fixed(large, 3) << " | " << Fixed(ratio) << " | "
        << Fixed(f.lessLarge.*row.cpu, 3) << " | " << rb << " | " << lb
        << " | ≤ 2× the small text's CPU, fewer bytes than less" << Met(met) << " |\n";
  }
  if (!f.readerLarge.ok || !f.readerSmall.ok) out << "\nThe reader did not show an expected screen in every run.\n";
  if (!f.lessLarge.ok) out << "\nless did not show an expected screen in every run.\n";
  out << "\n" << LargerStartTable(f, allMet);
  return out.str();
}

bool MakeReader(const std::string& tavrin, const std::string& doc, const std::string& out);

// Writes the two documents, makes their readers, runs the steps on the four programs.
// --- instructions, counted by callgrind ---

// The instructions a program runs from exec to its exit, under callgrind: the first screen,
// then `downs` Downs each sent when the page of the one before is shown, then quit. 0 when
// valgrind is not there or a page did not come. Instructions do not move with the machine's
// load as times do.
// The total that callgrind's output file gives, and the file removed; 0 when it is not there.
uint64_t CallgrindTotal(const std::string& out) {
  std::ifstream in(out);
  std::string line;
  uint64_t total = 0;
  while (std::getline(in, line))
    if (line.rfind("summary: ", 0) == 0 || line.rfind("totals: ", 0) == 0)
      total = std::stoull(line.substr(line.find(' ') + 1));
  unlink(out.c_str());
  return total;
}

// `firstShown`: how the first screen is known; by default the first page of `lines`.
uint64_t Instructions(const Program& p, const std::vector<std::string>& lines, int downs, const std::string& dir,
                      const std::function<bool(const e2e::PtyTerminal&)>& firstShown = nullptr) {
  std::string out = dir + "/callgrind.out";
  Program q = p;
  q.path = "/usr/bin/valgrind";
  q.args = {"-q", "--tool=callgrind", "--callgrind-out-file=" + out, p.path};
  q.args.insert(q.args.end(), p.args.begin(), p.args.end());
  bool ok = true;
  {
    Session s(q, lines, SpawnOf(q), NowUs());
    ok = s.Step(
              "", [&] { return firstShown ? firstShown(s.Term()) : s.PageShows(1, true); }, 300, true)
             .ok;
    for (int i = 1; ok && i <= downs; ++i)
      ok = s.Step(
                kDown, [&] { return s.PageShows(1 + i, true); }, 0)
               .ok;
    s.Term().Send(p.quit);
    ok = s.Term().WaitExit(30000) == 0 && ok;
    if (!ok)
      fprintf(stderr, "%s under callgrind: a page did not come; the screen shows:\n%s", p.name.c_str(),
              s.Term().ScreenText().c_str());
  }
  uint64_t total = CallgrindTotal(out);
  return ok ? total : 0;
}

// Start-up and a paced Down in instructions, for the reader and less on the small and the
// larger text.
std::string InstructionsTable(const Program& reader, const Program& less, const std::string& largeReader,
                              const std::string& largePath, const std::vector<std::string>& smallLines,
                              const std::vector<std::string>& largeLines, const std::string& dir) {
  constexpr int kDowns = 40;
  Program readerLarge = reader, lessLarge = less;
  readerLarge.path = largeReader;
  lessLarge.args = {largePath};
  auto perKey = [&](const Program& p, const std::vector<std::string>& lines, uint64_t start) {
    uint64_t held = Instructions(p, lines, kDowns, dir);
    return held > start && start > 0 ? (held - start) / kDowns : 0;
  };
  uint64_t rs = Instructions(reader, smallLines, 0, dir), ls = Instructions(less, smallLines, 0, dir);
  uint64_t rl = Instructions(readerLarge, largeLines, 0, dir), ll = Instructions(lessLarge, largeLines, 0, dir);
  uint64_t rk = perKey(reader, smallLines, rs), lk = perKey(less, smallLines, ls);
  uint64_t rkl = perKey(readerLarge, largeLines, rl), lkl = perKey(lessLarge, largeLines, ll);
  // The manual's reader: its first screen is known by the bottom line's number that ends its
  // status row.
  uint64_t manual = Instructions(TheReader(TAVRIN_BENCH_MANUAL), {}, 0, dir, [](const e2e::PtyTerminal& t) {
    std::string status = TrimRight(t.RowText(t.Rows()));
    return !status.empty() && std::isdigit(static_cast<unsigned char>(status.back()));
  });
  gIssue.largeStart = rl;
  gIssue.manualStart = manual;
  gIssue.down = rk;
  auto m = [](uint64_t n) { return n ? Fixed(n / 1e6, 3) + " M" : std::string("(none)"); };
  auto k = [](uint64_t n) { return n ? Fixed(n / 1e3, 1) + " k" : std::string("(none)"); };
  auto ratio = [](uint64_t a, uint64_t b) { return a && b ? Fixed(double(a) / double(b)) : std::string("-"); };
  std::ostringstream o;
  o << "Instructions (callgrind, from exec to exit; a Down is the difference that " << kDowns
    << " paced Downs from the first page make, divided by " << kDowns << "): \n\n";
  o << "| | reader, small | reader, larger | less, small | less, larger | reader/less, larger | target |\n";
  o << "|---|---:|---:|---:|---:|---:|---|\n";
  o << "| start-up: first screen and quit | " << m(rs) << " | " << m(rl) << " | " << m(ls) << " | " << m(ll) << " | "
    << ratio(rl, ll) << " | larger at most 2 M" << Met(rl && rl <= 2000000) << " |\n";
  o << "| a paced Down | " << k(rk) << " | " << k(rkl) << " | " << k(lk) << " | " << k(lkl) << " | " << ratio(rkl, lkl)
    << " | at most 15 k" << Met(rk && rk <= 15000) << " |\n";
  o << "\nThe manual's reader (`build/reader`), start-up: " << m(manual) << ", at most 0.8 M"
    << Met(manual && manual <= 800000) << ".\n";
  return o.str();
}

std::string RunLarger(const std::string& tavrin, const std::string& lessPath, const std::vector<std::string>& docLines,
                      const std::string& dir, int runs, bool& allMet) {
  std::string smallText, words;
  for (const std::string& line : docLines) smallText += line + "\n";
  smallText += kLastLine + "\n";
  std::vector<std::string> prose = largetext::Words(smallText);
  prose.pop_back();  // the last word stays the last line's own
  std::string largeText = largetext::FoldedProse(prose, largetext::kMebibyte - 200, 56);
  largeText += kLastLine + "\n";
  std::string smallPath = dir + "/small.txt", largePath = dir + "/larger.txt";
  std::ofstream(smallPath, std::ios::binary) << smallText;
  std::ofstream(largePath, std::ios::binary) << largeText;
  LargerFigures f;
  f.smallChars = smallText.size();
  f.largeChars = largeText.size();
  std::vector<std::string> smallLines = ReadLines(smallPath), largeLines = ReadLines(largePath);
  f.smallLines = smallLines.size();
  f.largeLines = largeLines.size();
  std::string smallReader = dir + "/small", largeReader = dir + "/larger";
  if (!MakeReader(tavrin, smallPath, smallReader) || !MakeReader(tavrin, largePath, largeReader)) {
    allMet = false;
    return "The larger text: tavrin make failed.";
  }
  Program reader = TheReader(smallReader);
  Program less = Less(lessPath, smallPath);
  std::vector<LargerRun> rs, rl, ls, ll;
  for (int i = 0; i < runs; ++i) {
    fprintf(stderr, "larger text: run %d of %d\n", i + 1, runs);
    Program r = reader, l = less;
    rs.push_back(RunLargerSteps(r, smallLines));
    ls.push_back(RunLargerSteps(l, smallLines));
    r.path = largeReader;
    l.args = {largePath};
    rl.push_back(RunLargerSteps(r, largeLines));
    ll.push_back(RunLargerSteps(l, largeLines));
  }
  f.readerSmall = MedianRun(rs);
  f.readerLarge = MedianRun(rl);
  f.lessSmall = MedianRun(ls);
  f.lessLarge = MedianRun(ll);
  fprintf(stderr, "instructions under callgrind\n");
  std::string instructions = InstructionsTable(reader, less, largeReader, largePath, smallLines, largeLines, dir);
  for (const std::string& path : {smallPath, largePath, smallReader, largeReader}) unlink(path.c_str());
  return LargerTable(f, runs, allMet) + "\n" + instructions;
}

bool MakeReader(const std::string& tavrin, const std::string& doc, const std::string& out) {
  pid_t pid = fork();
  if (pid == 0) {
    execl(tavrin.c_str(), tavrin.c_str(), "make", doc.c_str(), "-o", out.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// --- the generator's instructions ---

// What `fold -s -w WIDTH` makes of a text: a line longer than the width breaks after its last
// blank within the width, or at the width when it has none; the blank stays on the line.
std::string FoldAtBlanks(const std::string& text, size_t width) {
  std::string out, line;
  for (char c : text) {
    if (c == '\n') {
      out += line + "\n";
      line.clear();
      continue;
    }
    while (line.size() + 1 > width) {
      size_t blank = line.find_last_of(" \t");
      if (blank == std::string::npos) {
        if (line.empty()) break;
        out += line + "\n";
        line.clear();
      } else {
        out += line.substr(0, blank + 1) + "\n";
        line.erase(0, blank + 1);
      }
    }
    line += c;
  }
  return out + line;
}

// The generator's test texts: DOC's lines joined by blanks, 75 times over, folded at blanks to
// `width`, each line's trailing blanks removed, cut to `size` bytes and a line end added
// (for i in $(seq 75); do tr '\n' ' ' < DOC; done | fold -s -w WIDTH | sed 's/ *$//' |
// head -c SIZE; echo).
std::string GeneratorText(const std::string& docPath, size_t width, size_t size) {
  std::ifstream in(docPath, std::ios::binary);
  std::string doc((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), joined;
  std::replace(doc.begin(), doc.end(), '\n', ' ');
  for (int i = 0; i < 75; ++i) joined += doc;
  std::string folded = FoldAtBlanks(joined, width), text;
  std::istringstream lines(folded);
  for (std::string line; std::getline(lines, line);) {
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + "\n";
  }
  if (!folded.empty() && folded.back() != '\n') text.pop_back();  // the last line had no end
  text.resize(std::min(text.size(), size));
  return text + "\n";
}

// Instructions of `tavrin make TEXT [--wrap]` under callgrind, from exec to exit; 0 when it
// failed.
uint64_t MakeInstructions(const std::string& tavrin, const std::string& text, bool wrap, const std::string& dir) {
  std::string out = dir + "/callgrind.make", reader = dir + "/made";
  std::vector<std::string> args = {
      "/usr/bin/valgrind", "-q", "--tool=callgrind", "--callgrind-out-file=" + out, tavrin, "make", text, "-o", reader};
  if (wrap) args.push_back("--wrap");
  pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  unlink(reader.c_str());
  uint64_t total = CallgrindTotal(out);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? total : 0;
}

// `tavrin make` of a mebibyte in instructions per input byte: prose in lines of 52 columns,
// plain and with --wrap (every line fits), and in lines of 300 columns with --wrap (every
// line folds).
std::string GeneratorTable(const std::string& tavrin, const std::string& docPath, const std::string& dir,
                           bool& allMet) {
  std::string big = dir + "/big.txt", wide = dir + "/wide.txt";
  std::string bigText = GeneratorText(docPath, 52, 1040000), wideText = GeneratorText(docPath, 300, 1045797);
  std::ofstream(big, std::ios::binary) << bigText;
  std::ofstream(wide, std::ios::binary) << wideText;
  struct Row {
    std::string name, path;
    size_t bytes;
    bool wrap;
    double* figure;
  };
  const Row rows[] = {
      {"big.txt (52 columns)", big, bigText.size(), false, &gIssue.makePlain},
      {"big.txt `--wrap` (every line fits)", big, bigText.size(), true, &gIssue.makeWrapFits},
      {"wide.txt `--wrap` (300 columns, every line folds)", wide, wideText.size(), true, &gIssue.makeWrapFolds}};
  std::ostringstream out;
  out << "`tavrin make` of a mebibyte (callgrind, from exec to exit; big.txt " << bigText.size() << " bytes, wide.txt "
      << wideText.size() << " bytes):\n\n";
  out << "| `tavrin make` of | instructions | a byte | target |\n|---|---:|---:|---|\n";
  for (const Row& row : rows) {
    uint64_t n = MakeInstructions(tavrin, row.path, row.wrap, dir);
    double perByte = n ? double(n) / double(row.bytes) : 0;
    *row.figure = perByte;
    bool met = n && perByte <= 200;
    allMet = allMet && met;
    out << "| " << row.name << " | " << (n ? Fixed(n / 1e6, 1) + " M" : std::string("(failed)")) << " | "
        << Fixed(perByte, 0) << " | at most 200 a byte" << Met(met) << " |\n";
  }
  unlink(big.c_str());
  unlink(wide.c_str());
  return out.str();
}

// --- the first screen on a terminal without bce ---

// The first screen's bytes on tmux-256color, from exec until the output is quiet; medians of
// `runs`.
std::string TmuxTable(const Program& reader, const Program& less, const std::vector<std::string>& lines, int runs,
                      bool& allMet) {
  auto firstScreen = [&](Program p) {
    p.term = "tmux-256color";
    Session s(p, lines, SpawnOf(p), NowUs());
    Measured m = s.Step(
        "", [&] { return s.PageShows(1, true); }, 200, true);
    s.Term().Send(p.quit);
    s.Term().WaitExit(5000);
    return m.ok ? static_cast<double>(m.bytes) : 0.0;
  };
  std::vector<double> r, l;
  for (int i = 0; i < runs; ++i) {
    r.push_back(firstScreen(reader));
    l.push_back(firstScreen(less));
  }
  double rb = Median(r), lb = Median(l);
  gIssue.tmuxReaderBytes = rb;
  gIssue.tmuxLessBytes = lb;
  bool met = rb > 0 && lb > 0 && rb <= 1.3 * lb;
  allMet = allMet && met;
  std::ostringstream out;
  out << "| First screen, TERM=tmux-256color (no bce) | reader bytes | less bytes | reader/less | target "
         "|\n|---|---:|---:|---:|---|\n";
  out << "| from exec until the output is quiet | " << Fixed(rb, 0) << " | " << Fixed(lb, 0) << " | "
      << Fixed(lb > 0 ? rb / lb : 0) << " | at most 1.3× less's" << Met(met) << " |\n";
  return out.str();
}

// --- the DOS search in DOSBox ---

// The DOS reader in DOSBox at cycles=fixed 3000 (a slow 386 paced to real time, so that the
// emulated time shows as wall time): DOC's lines repeated to about 18.5 KB, the most the
// block holds with room to spare, with a word of its own in the last line. One run searches
// for that word kDosSearches times (each search starts from the top of the body, so each
// scans the whole text), the other for a word of the same length found on the first page,
// with the same keys otherwise; each search is followed by the key that takes the view to the
// other end (Home after the hit at the end, End after the hit on the first page), so both
// draw two pages a search. The difference of the two wall times (medians of `runs` each,
// interleaved) over the KB scanned is the cost of the scan. One search alone takes a few
// milliseconds, about the spread of DOSBox's run times, hence several.
constexpr int kDosSearches = 14;         // 9 keys each at most: the typist takes 128
constexpr size_t kDosTextBytes = 18944;  // 18.5 KB

struct DosSearch {
  bool measured = false;
  std::string why;  // when not measured
  double kbScanned = 0, scanMs = 0, firstPageMs = 0, msPerKb = 0;
};

bool MakeDosReader(const std::string& tavrin, const std::string& text, const std::string& out) {
  pid_t pid = fork();
  if (pid == 0) {
    execl(tavrin.c_str(), tavrin.c_str(), "make", "--target", "dos", text.c_str(), "-o", out.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A word of 5 or 6 letters, first met on the first page below its top line.
std::string FirstPageWord(const std::vector<std::string>& lines) {
  for (size_t i = 1; i < lines.size() && i < 15; ++i) {
    std::string word;
    for (char c : Lower(lines[i]) + " ") {
      if (c >= 'a' && c <= 'z') {
        word += c;
        continue;
      }
      if (word.size() >= 5 && word.size() <= 6 && LinesWith(lines, word).front() == static_cast<int>(i) + 1)
        return word;
      word.clear();
    }
  }
  return "";
}

DosSearch RunDosSearch(const std::string& tavrin, const std::vector<std::string>& lines, const std::string& dir,
                       int runs) {
  namespace fs = std::filesystem;
  DosSearch d;
  if (dosbox::DosBoxPath().empty()) {
    d.why = "DOSBox is not installed";
    return d;
  }
  std::string text;
  std::vector<std::string> textLines;
  for (size_t i = 0; text.size() < kDosTextBytes - 100; i = (i + 1) % lines.size()) {
    text += lines[i] + "\n";
    textLines.push_back(lines[i]);
  }
  std::string first = FirstPageWord(textLines);
  std::string last = std::string("qzxjvk").substr(0, first.size());
  if (first.empty() || !LinesWith(textLines, last).empty()) {
    d.why = "no word for the first page";
    return d;
  }
  size_t bodyBytes = text.size();
  d.kbScanned = double(bodyBytes) / 1024 * kDosSearches;
  text += "The text ends with the word " + last + ".\n";
  std::string textPath = dir + "/dos.txt", program = dir + "/SEARCH.COM";
  std::ofstream(textPath, std::ios::binary) << text;
  bool made = MakeDosReader(tavrin, textPath, program);
  unlink(textPath.c_str());
  if (!made) {
    d.why = "the DOS reader could not be made";
    return d;
  }
  auto keysFor = [](const std::string& word, uint8_t thenScan) {
    std::vector<script::Key> keys;
    for (int n = 0; n < kDosSearches; ++n) {
      keys.push_back(script::Key{0, 'f'});
      for (char c : word) keys.push_back(script::Key{0, static_cast<uint8_t>(c)});
      keys.push_back(script::Key{0, keys::kEnter});
      keys.push_back(script::Key{thenScan, 0});
    }
    keys.push_back(script::Key{0, keys::kEsc});
    return keys;
  };
  const std::vector<script::Key> scanKeys = keysFor(last, keys::kHome), firstKeys = keysFor(first, keys::kEnd);
  auto timed = [&](const std::vector<script::Key>& keys) {
    double start = NowUs();
    dosbox::Run run = dosbox::RunProgram("vgaonly", program, "", keys, TAVRIN_BENCH_DOS_TYPIST, "fixed 3000");
    double ms = (NowUs() - start) / 1000;
    if (!run.folder.empty()) fs::remove_all(run.folder);
    return run.ran && run.errorLevel == 0 ? ms : -1.0;
  };
  std::vector<double> scan, firstPage;
  for (int i = 0; i < runs; ++i) {
    fprintf(stderr, "DOS search in DOSBox, run %d of %d\n", i + 1, runs);
    scan.push_back(timed(scanKeys));
    firstPage.push_back(timed(firstKeys));
    fprintf(stderr, "  to the last line %.0f ms, on the first page %.0f ms\n", scan.back(), firstPage.back());
  }
  unlink(program.c_str());
  if (*std::min_element(scan.begin(), scan.end()) < 0 || *std::min_element(firstPage.begin(), firstPage.end()) < 0) {
    d.why = "DOSBox did not end by itself in time, or the reader did not leave with 0";
    return d;
  }
  d.scanMs = Median(scan);
  d.firstPageMs = Median(firstPage);
  if (d.scanMs <= d.firstPageMs) {
    d.why = "the difference is within DOSBox's timing grain";
    return d;
  }
  d.msPerKb = (d.scanMs - d.firstPageMs) / d.kbScanned;
  d.measured = true;
  return d;
}

std::string DosSearchTable(const DosSearch& d, int runs, bool& allMet) {
  std::ostringstream out;
  out << "DOS search in DOSBox (`cycles=fixed 3000`, VGA; the viewer that tavrin carries, keys typed by TYPIST.COM): "
      << kDosSearches << " searches for the last line's word of a text of " << Fixed(d.kbScanned / kDosSearches, 1)
      << " KB, against as many for a word on the first page; wall times, medians of " << runs << ":\n\n";
  out << "| DOS search | to the last line | on the first page | KB scanned | ms a KB | target |\n"
         "|---|---:|---:|---:|---:|---|\n";
  if (!d.measured) {
    out << "| not measured: " << d.why << " | | | | | at most 5 ms a KB |\n";
    return out.str();
  }
  bool met = d.msPerKb <= 5;
  allMet = allMet && met;
  out << "| " << kDosSearches << " searches | " << Fixed(d.scanMs, 0) << " ms | " << Fixed(d.firstPageMs, 0) << " ms | "
      << Fixed(d.kbScanned, 1) << " | " << Fixed(d.msPerKb, 2) << " | at most 5 ms a KB" << Met(met) << " |\n";
  return out.str();
}

// --- the summary ---

// One row a figure: before, this run's value, the goal, met or missed. "Before" is each
// figure's value before the work on speed at every size, as measured then: most on 11ab2c0,
// the build that work started from; where a figure was first measured later, the commit it
// was measured on is named with it.
std::string IssueTable() {
  const IssueFigures& f = gIssue;
  std::ostringstream out;
  out << "Issue figures (before: as measured before this work, on the commit named; after: this run):\n\n";
  out << "| figure | before | after | goal | |\n|---|---:|---:|---|---|\n";
  auto row = [&](const std::string& figure, const std::string& before, const std::string& after,
                 const std::string& goal, int met) {  // met: 1 met, 0 missed, -1 not measured
    out << "| " << figure << " | " << before << " | " << after << " | " << goal << " | "
        << (met < 0 ? "not measured"
            : met   ? "met"
                    : "**missed**")
        << " |\n";
  };
  auto ratio = [](double a, double b) { return b > 0 && a > 0 ? a / b : 0.0; };
  auto measured = [](bool have, bool met) { return have ? (met ? 1 : 0) : -1; };
  double paint = ratio(f.largePaintMs, f.lessLargePaintMs), paintSmall = ratio(f.largePaintMs, f.smallPaintMs);
  row("first paint of a 1 MiB reader, over less's on the same text", "1.47× (2.31 ms, less 1.57; 11ab2c0)",
      Fixed(paint) + "× (" + Fixed(f.largePaintMs) + " ms, less " + Fixed(f.lessLargePaintMs) + ")", "at most 1×",
      measured(paint > 0, paint <= 1.0));
  row("first paint of a 1 MiB reader, over the small text's reader", "2.00× (CPU to the first screen, 11ab2c0)",
      Fixed(paintSmall) + "× (" + Fixed(f.largePaintMs) + " ms, small " + Fixed(f.smallPaintMs) + ")", "at most 1.2×",
      measured(paintSmall > 0, paintSmall <= 1.2));
  double peak = ratio(double(f.largePeakKb), double(f.lessLargePeakKb));
  row("peak memory of a 1 MiB reader (VmHWM)", "2,832 kB, less 2,368 (1.20×; 11ab2c0)",
      std::to_string(f.largePeakKb) + " kB, less " + std::to_string(f.lessLargePeakKb) + " (" + Fixed(peak) + "×)",
      "below less's", measured(peak > 0, peak < 1.0));
  auto m = [](uint64_t n) { return n ? Fixed(n / 1e6, 3) + " M" : std::string("(none)"); };
  row("start-up instructions of a 1 MiB reader", "9.8 M (11ab2c0)", m(f.largeStart), "at most 2 M",
      measured(f.largeStart > 0, f.largeStart <= 2000000));
  row("start-up instructions of the manual's reader", "1.41 M (11ab2c0)", m(f.manualStart), "at most 0.8 M",
      measured(f.manualStart > 0, f.manualStart <= 800000));
  row("a paced Down, instructions", "28.4 k (11ab2c0)", f.down ? Fixed(f.down / 1e3, 1) + " k" : "(none)",
      "at most 15 k", measured(f.down > 0, f.down <= 15000));
  double above = f.floorMs > 0 && f.lessHoldCpuMs > f.floorMs
                     ? (f.readerHoldCpuMs - f.floorMs) / (f.lessHoldCpuMs - f.floorMs)
                     : 0;
  row("CPU of a paced hold above the floor, over less's", "0.90× (11ab2c0)",
      Fixed(above) + "× (" + Fixed(f.readerHoldCpuMs, 1) + " ms, less " + Fixed(f.lessHoldCpuMs, 1) + ", floor " +
          Fixed(f.floorMs, 1) + ")",
      "at most 0.5×", measured(f.floorMs > 0 && f.lessHoldCpuMs > f.floorMs, above <= 0.5));
  row("DOS at cycles=fixed 3000: a search, ms per KB scanned", "about 35 (11ab2c0)",
      f.dosMsPerKb > 0 ? Fixed(f.dosMsPerKb) : "(none)", "at most 5", measured(f.dosMsPerKb > 0, f.dosMsPerKb <= 5));
  row("9600 bit/s, block-1100: last key to final screen over the least's time", "1.16 (before 60a23ac)",
      Fixed(f.slowRatio), "at most 1.2×", measured(f.slowRatio > 0, f.slowRatio <= 1.2));
  row("9600 bit/s, the dense text: the same", "1.23 (before 60a23ac)", Fixed(f.denseRatio), "at most 1.2×",
      measured(f.denseRatio > 0, f.denseRatio <= 1.2));
  double tmux = ratio(f.tmuxReaderBytes, f.tmuxLessBytes);
  row("first screen on tmux-256color, over less's bytes", "2.5× (2,317 bytes, less 926; 11ab2c0)",
      Fixed(tmux) + "× (" + Fixed(f.tmuxReaderBytes, 0) + " bytes, less " + Fixed(f.tmuxLessBytes, 0) + ")",
      "at most 1.3×", measured(tmux > 0, tmux <= 1.3));
  const std::pair<const char*, std::pair<const char*, double>> makes[] = {
      {"`tavrin make` of 1 MiB, instructions a byte", {"about 860 (11ab2c0)", f.makePlain}},
      {"the same with `--wrap`, every line fits", {"899 (3286096)", f.makeWrapFits}},
      {"the same with `--wrap`, every line folds", {"967 (3286096)", f.makeWrapFolds}}};
  for (const auto& [figure, value] : makes)
    row(figure, value.first, value.second > 0 ? Fixed(value.second, 0) : "(none)", "at most 200",
        measured(value.second > 0, value.second <= 200));
  return out.str();
}

// The slow line alone, on DOC and on the dense text (--slow-line-only), for work on the pacing.
std::string RunSlowLinesOnly(const std::string& tavrin, const std::string& lessPath, const std::string& doc,
                             const std::vector<std::string>& lines, const std::string& dir, int runs, bool& met) {
  std::string readerPath = dir + "/reader", densePath = dir + "/dense.txt", denseReaderPath = dir + "/dense";
  std::string prose;
  for (const std::string& line : lines) prose += line + "\n";
  std::ofstream(densePath, std::ios::binary) << largetext::FoldedProse(largetext::Words(prose), 40 * 1024, 79);
  std::vector<std::string> denseLines = ReadLines(densePath);
  met = MakeReader(tavrin, doc, readerPath) && MakeReader(tavrin, densePath, denseReaderPath);
  if (!met) return "the readers could not be made";
  AllFigures all;
  for (int i = 0; i < runs; ++i) {
    fprintf(stderr, "run %d of %d\n", i + 1, runs);
    all.readerSlow.push_back(RunSlowLine(TheReader(readerPath), lines, i));
    all.lessSlow.push_back(RunSlowLine(Less(lessPath, doc), lines, i));
    all.readerDense.push_back(RunSlowLine(TheReader(denseReaderPath), denseLines, i));
    all.lessDense.push_back(RunSlowLine(Less(lessPath, densePath), denseLines, i));
  }
  for (const std::string& path : {readerPath, densePath, denseReaderPath}) unlink(path.c_str());
  std::string report = SlowLineTable(all.readerSlow, all.lessSlow, met) + "\n" +
                       SlowLineTable(all.readerDense, all.lessDense, met, ", on the dense text: lines of 79 columns");
  return report;
}

}  // namespace

int main(int argc, char** argv) {
  std::string doc, tavrin = TAVRIN_BENCH_TAVRIN, lessPath = "/usr/bin/less", markdown;
  int runs = 3;
  bool largerOnly = false, markdownOnly = false, slowLineOnly = false, dosOnly = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--larger-only") {
      largerOnly = true;
    } else if (a == "--markdown-only") {
      markdownOnly = true;
    } else if (a == "--slow-line-only") {
      slowLineOnly = true;
    } else if (a == "--dos-only") {
      dosOnly = true;
    } else if (a == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--tavrin" && i + 1 < argc) {
      tavrin = argv[++i];
    } else if (a == "--less" && i + 1 < argc) {
      lessPath = argv[++i];
    } else if (a == "--markdown" && i + 1 < argc) {
      markdown = argv[++i];
    } else if (doc.empty() && a[0] != '-') {
      doc = a;
    } else {
      fprintf(stderr,
              "usage: bench_vs_less DOC [--runs N] [--tavrin PATH] [--less PATH] [--markdown FILE] [--larger-only | "
              "--markdown-only | --slow-line-only | --dos-only]\n");
      return 2;
    }
  }
  if (doc.empty()) {
    fprintf(stderr,
            "usage: bench_vs_less DOC [--runs N] [--tavrin PATH] [--less PATH] [--markdown FILE] [--larger-only | "
            "--markdown-only | --slow-line-only | --dos-only]\n");
    return 2;
  }
  char real[4096];
  if (!realpath(doc.c_str(), real)) {
    fprintf(stderr, "bench_vs_less: cannot read %s\n", doc.c_str());
    return 2;
  }
  doc = real;
  std::vector<std::string> lines = ReadLines(doc);
  std::string word = SearchWord(lines);
  if (lines.size() < 100 || word.empty() || !LinesWith(lines, kMissWord).empty()) {
    fprintf(stderr, "bench_vs_less: %s needs 100 lines or more and a word for the search hit\n", doc.c_str());
    return 2;
  }
  fprintf(stderr, "search word \"%s\", in lines %d and %d\n", word.c_str(), LinesWith(lines, word)[0],
          LinesWith(lines, word)[1]);
  char dir[] = "/tmp/tavrin-bench-XXXXXX";
  if (!mkdtemp(dir)) return 2;
  if (markdownOnly) {
    bool met = true;
    std::string report = markdownbench::RunMarkdownMake(tavrin, markdownbench::WordsOf(lines), dir, runs, met);
    rmdir(dir);
    printf("%s\n\n%s\n", report.c_str(), met ? "Every target met." : "Some targets missed.");
    if (!markdown.empty()) std::ofstream(markdown) << report << "\n";
    return 0;
  }
  if (slowLineOnly) {
    bool met = true;
    std::string report = RunSlowLinesOnly(tavrin, lessPath, doc, lines, dir, runs, met);
    rmdir(dir);
    printf("%s\n\n%s\n", report.c_str(), met ? "Every target met." : "Some targets missed.");
    if (!markdown.empty()) std::ofstream(markdown) << report << "\n";
    return 0;
  }
  if (dosOnly) {
    bool met = true;
    DosSearch d = RunDosSearch(tavrin, lines, dir, runs);
    std::string report = DosSearchTable(d, runs, met);
    rmdir(dir);
    printf("%s\n\n%s\n", report.c_str(), met ? "Every target met." : "Some targets missed.");
    if (!markdown.empty()) std::ofstream(markdown) << report << "\n";
    return 0;
  }
  if (largerOnly) {
    bool met = true;
    std::string report = RunLarger(tavrin, lessPath, lines, dir, runs, met);
    rmdir(dir);
    printf("%s\n\n%s\n", report.c_str(), met ? "Every target met." : "Some targets missed.");
    if (!markdown.empty()) std::ofstream(markdown) << report << "\n";
    return 0;
  }
  std::string readerPath = std::string(dir) + "/reader";
  if (!MakeReader(tavrin, doc, readerPath)) {
    fprintf(stderr, "bench_vs_less: %s make failed\n", tavrin.c_str());
    return 2;
  }

  Program reader = TheReader(readerPath);
  Program less = Less(lessPath, doc);
  // The dense text: the document's prose folded to 79 columns, so that every row of a page is
  // full, for the slow line, where the catch-up frame after a held key is nearly a page.
  std::string densePath = std::string(dir) + "/dense.txt", denseReaderPath = std::string(dir) + "/dense";
  {
    std::string prose;
    for (const std::string& line : lines) prose += line + "\n";
    std::ofstream(densePath, std::ios::binary) << largetext::FoldedProse(largetext::Words(prose), 40 * 1024, 79);
  }
  std::vector<std::string> denseLines = ReadLines(densePath);
  bool dense = MakeReader(tavrin, densePath, denseReaderPath);
  if (!dense) fprintf(stderr, "bench_vs_less: the dense text's reader could not be made\n");
  Program denseReader = TheReader(denseReaderPath), denseLess = Less(lessPath, densePath);
  std::vector<Figures> readerRuns, lessRuns, reader24Runs, less24Runs;
  AllFigures all;
  std::vector<double> floors;
  for (int i = 0; i < runs; ++i) {
    fprintf(stderr, "run %d of %d\n", i + 1, runs);
    readerRuns.push_back(RunOnce(reader, lines, word));
    lessRuns.push_back(RunOnce(less, lines, word));
    reader24Runs.push_back(RunOnce(On24Rows(reader), lines, word, false));
    if (!reader24Runs.back().shown) fprintf(stderr, "(the reader shows no page on 24 rows)\n");
    less24Runs.push_back(RunOnce(On24Rows(less), lines, word, false));
    all.readerSlow.push_back(RunSlowLine(reader, lines, i));
    all.lessSlow.push_back(RunSlowLine(less, lines, i));
    if (dense) {
      all.readerDense.push_back(RunSlowLine(denseReader, denseLines, i));
      all.lessDense.push_back(RunSlowLine(denseLess, denseLines, i));
    }
    floors.push_back(FloorCpuMs(TAVRIN_BENCH_FLOOR));
  }
  all.floorMs = Median(floors);
  fprintf(stderr, "first screens on tmux-256color\n");
  bool tmuxMet = true;
  std::string tmux = TmuxTable(reader, less, lines, runs, tmuxMet);
  unlink(readerPath.c_str());
  unlink(denseReaderPath.c_str());
  unlink(densePath.c_str());
  all.reader = Summarise(readerRuns);
  all.less = Summarise(lessRuns);
  all.reader24 = Summarise(reader24Runs);
  all.less24 = Summarise(less24Runs);
  bool allMet = false;
  std::string report = Report(all, runs, allMet);
  report += "\n\n" + tmux;
  allMet = allMet && tmuxMet;
  bool largerMet = true;
  report += "\n\n" + RunLarger(tavrin, lessPath, lines, dir, runs, largerMet);
  allMet = allMet && largerMet;
  bool markdownMet = true;
  report += "\n\n" + markdownbench::RunMarkdownMake(tavrin, markdownbench::WordsOf(lines), dir, runs, markdownMet);
  allMet = allMet && markdownMet;
  fprintf(stderr, "tavrin make under callgrind\n");
  report += "\n\n" + GeneratorTable(tavrin, doc, dir, allMet);
  DosSearch dos = RunDosSearch(tavrin, lines, dir, runs);
  gIssue.dosMsPerKb = dos.measured ? dos.msPerKb : 0;
  report += "\n\n" + DosSearchTable(dos, runs, allMet);
  report += "\n\n" + IssueTable();
  rmdir(dir);
  printf("%s\n\n%s\n", report.c_str(), allMet ? "Every target met." : "Some targets missed.");
  if (!markdown.empty()) std::ofstream(markdown) << report << "\n";
  return 0;
}
