// The figures of Markdown in: a mebibyte of Markdown made into a reader, timed from the
// fork to the exit (the median of the runs), its largest resident size from wait4.
#include "bench/markdown_make.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace markdownbench {
namespace {

// Both targets are strict upper bounds, and the report's table repeats them as literal text, so a
// change here needs the same change there.
constexpr double kSecondsTarget = 0.5;
constexpr double kBytesPerByteTarget = 32;

// The next `count` words, from `at` on, round the list.
std::string Prose(const std::vector<std::string>& words, size_t& at, int count) {
  std::string text;
  // The index `at` carries over from one call to the next, so successive passages go on through
  // the list. With five words, at = 3 and count = 4, it takes words 3, 4, 0 and 1 and leaves at =
  // 2. The list must not be empty, since its size is the divisor.
  for (int i = 0; i < count; ++i, at = (at + 1) % words.size()) text += (i > 0 ? " " : "") + words[at];
  return text;
}

std::string Section(const std::vector<std::string>& words, size_t& at, int n) {
  std::string s = "## Section " + std::to_string(n) + "\n\n";
  // The inner link points to the preceding section; section 1 has none before it and links to
  // itself.
  s += Prose(words, at, 30) + " **" + Prose(words, at, 3) + "** and *" + Prose(words, at, 2) + "*, `code {" +
       std::to_string(n) + "}`, see [the last part](#section-" + std::to_string(n > 1 ? n - 1 : 1) +
       ") or [the site](https://example.org/" + std::to_string(n) + ").\n" + Prose(words, at, 40) + "\n\n";
  s += "- " + Prose(words, at, 12) + "\n- " + Prose(words, at, 8) + "\n  - [x] " + Prose(words, at, 6) + "\n\n";
  if (n % 16 == 0)
    s += "| Key | What it does |\n|---|---|\n| " + Prose(words, at, 1) + " | " + Prose(words, at, 6) + " |\n| " +
         Prose(words, at, 1) + " | " + Prose(words, at, 4) + " |\n\n";
  s += "```\nrun --part " + std::to_string(n) + " { " + Prose(words, at, 4) + " }\n```\n\n";
  s += "> " + Prose(words, at, 14) + "\n\n";
  return s;
}

struct Run {
  bool ok;
  double seconds;
  long peakKiB;
};

// The clock runs from before the fork until the child is reaped, so process start and exit count
// in the time.
Run MakeOnce(const std::string& tavrin, const std::string& doc, const std::string& out) {
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    execl(tavrin.c_str(), tavrin.c_str(), "make", doc.c_str(), "-o", out.c_str(), static_cast<char*>(nullptr));
    // Reached only if execl fails. `_exit` leaves without flushing the stdio buffers copied from
    // the parent, and the nonzero status makes the run count as failed.
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  // wait4 gives the usage of this one child, so an earlier run's peak can't leak into this one.
  wait4(pid, &status, 0, &usage);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return {WIFEXITED(status) && WEXITSTATUS(status) == 0, seconds, usage.ru_maxrss};
}

std::string Fixed(double v, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

}  // namespace

// Splits on whitespace only, so punctuation stays attached to its word.
std::vector<std::string> WordsOf(const std::vector<std::string>& lines) {
  std::vector<std::string> words;
  for (const std::string& line : lines) {
    std::istringstream in(line);
    for (std::string w; in >> w;) words.push_back(w);
  }
  return words;
}

std::string MarkdownText(const std::vector<std::string>& words, size_t size) {
  std::string text = "# The benchmark guide\n\n";
  size_t at = 0;
  for (int n = 1; text.size() < size; ++n) text += Section(words, at, n);
  // The last section usually overshoots, and this cut may fall inside a line.
  text.resize(size);
  while (!text.empty() && text.back() != '\n') text.pop_back();                     // a whole last line
  // For a size of 100 with whole lines ending at 93, this adds 6 blanks and a newline. If the cut
  // fell right after a newline, nothing is added.
  if (text.size() < size) text += std::string(size - text.size() - 1, ' ') + "\n";  // blanks fill it up
  return text;
}

std::string RunMarkdownMake(const std::string& tavrin, const std::vector<std::string>& words, const std::string& dir,
                            int runs, bool& met) {
  constexpr size_t kMebibyte = 1 << 20;
  std::string text = MarkdownText(words, kMebibyte);
  std::string doc = dir + "/guide.md", out = dir + "/guide";
  // The temporary stream closes at the end of this statement, so the text is flushed before a
  // child opens the file.
  std::ofstream(doc, std::ios::binary) << text;
  std::vector<double> times;
  long peak = 0;
  bool ok = true;
  for (int i = 0; i < runs; ++i) {
    fprintf(stderr, "markdown: run %d of %d\n", i + 1, runs);
    Run r = MakeOnce(tavrin, doc, out);
    // One failed run makes both targets missed, though its time and peak still enter the figures.
    ok = ok && r.ok;
    times.push_back(r.seconds);
    peak = std::max(peak, r.peakKiB);
  }
  unlink(doc.c_str());
  unlink(out.c_str());
  std::sort(times.begin(), times.end());
  // Needs at least one run. An even count takes the upper middle: the third fastest of four.
  double seconds = times[times.size() / 2];
  // The peak is in KiB, hence the 1024: 20480 KiB for a mebibyte of input is 20.0 bytes per byte.
  double perByte = static_cast<double>(peak) * 1024 / static_cast<double>(text.size());
  bool timeMet = ok && seconds < kSecondsTarget, memoryMet = ok && perByte < kBytesPerByteTarget;
  met = timeMet && memoryMet;
  std::ostringstream table;
  table << "## Markdown in (a mebibyte)\n\n"
        << "`tavrin make guide.md -o guide` of " << text.size()
        << " bytes of Markdown (sections of prose with emphasis, code spans, links in and out, lists, a "
           "code block and a quote each, a table in every sixteenth), median of "
        << runs << " runs" << (ok ? "" : "; **the make failed**") << ".\n\n"
        << "| Figure | value | target |\n|---|---:|---|\n"
        << "| wall time, s | " << Fixed(seconds, 3) << " | < 0.5" << (timeMet ? ": met" : ": **missed**") << " |\n"
        << "| peak memory (ru_maxrss), KiB | " << peak << " | |\n"
        << "| peak memory per input byte | " << Fixed(perByte, 1) << " | < 32" << (memoryMet ? ": met" : ": **missed**")
        << " |\n";
  return table.str();
}

}  // namespace markdownbench
