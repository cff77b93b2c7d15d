// Random documents, valid and invalid, and random keys through every command (paging, Find
// and Repeat, digits and Alt picks, F1, the print dialog with its answers, exports into a
// temporary directory), on the test host under the sanitizers, with the page checked after
// every key (tests/fuzz/session/page_checker.h). Seeds are fixed, so a failure reproduces:
// its message names the seed, the document and the keys. TAVRIN_SESSION_SEED=n runs seed n
// alone and prints its keys.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/fuzz/session/session.h"

namespace {

constexpr uint64_t kBlocks = 8;
constexpr uint64_t kSessionsPerBlock = 250;

struct Totals {
  int sessions = 0, keys = 0, moves = 0, hits = 0, misses = 0, helps = 0, followed = 0, refused = 0, dialogs = 0,
      exits = 0;
  long exported = 0;
  size_t printed = 0;

  void Add(const fuzz::SessionReport& r) {
    ++sessions;
    keys += r.keysDispatched;
    moves += r.pageMoves;
    hits += r.searchHits;
    misses += r.searchMisses;
    helps += r.helpShown;
    followed += r.linksFollowed;
    refused += r.linksRefused;
    dialogs += r.printDialogs;
    exits += r.exitCode == 0;
    exported += r.exportedBytes;
    printed += r.printerBytes;
  }
};

// Runs one seed; false (with the failure recorded) when an invariant broke.
bool RunSeed(uint64_t seed, fuzz::WorkDir& dir, Totals& totals, bool verbose = false) {
  fuzz::Choices choices(seed);
  fuzz::SessionReport report = fuzz::RunSession(choices, fuzz::SessionLimits{}, dir);
  if (verbose) std::printf("%s\n", report.Replay().c_str());
  totals.Add(report);
  if (report.failure.empty()) return true;
  ADD_FAILURE() << "seed " << seed << ": " << report.failure << "\n" << report.Replay();
  return false;
}

class RandomisedSessions : public ::testing::TestWithParam<uint64_t> {};

TEST_P(RandomisedSessions, EveryKeyLeavesAConsistentPage) {
  fuzz::WorkDir dir;
  Totals totals;
  uint64_t first = GetParam() * kSessionsPerBlock + 1;
  for (uint64_t seed = first; seed < first + kSessionsPerBlock; ++seed)
    if (!RunSeed(seed, dir, totals)) return;  // the first failure is the one to read
  // The block of sessions went through every command, so the checks above saw them all.
  EXPECT_GT(totals.moves, 100);
  EXPECT_GT(totals.hits, 0);
  EXPECT_GT(totals.misses, 0);
  EXPECT_GT(totals.helps, 0);
  EXPECT_GT(totals.followed, 0);
  EXPECT_GT(totals.refused, 0);
  EXPECT_GT(totals.dialogs, 0);
  EXPECT_GT(totals.exported, 0);
  EXPECT_GT(totals.printed, 0u);
  EXPECT_GT(totals.exits, 0);
  std::printf(
      "%d sessions, %d keys: %d page moves, %d hits, %d misses, %d help boxes, %d links followed, %d refused, "
      "%d print dialogs, %ld bytes exported, %zu bytes printed, %d ended with Esc\n",
      totals.sessions, totals.keys, totals.moves, totals.hits, totals.misses, totals.helps, totals.followed,
      totals.refused, totals.dialogs, totals.exported, totals.printed, totals.exits);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomisedSessions, ::testing::Range<uint64_t>(0, kBlocks), [](const auto& info) {
  uint64_t first = info.param * kSessionsPerBlock;
  return "Seeds" + std::to_string(first) + "To" + std::to_string(first + kSessionsPerBlock - 1);
});

TEST(RandomisedSessions, OneSeedFromTheEnvironment) {
  const char* seed = std::getenv("TAVRIN_SESSION_SEED");
  if (!seed) GTEST_SKIP() << "set TAVRIN_SESSION_SEED to replay one session";
  fuzz::WorkDir dir;
  Totals totals;
  RunSeed(std::strtoull(seed, nullptr, 10), dir, totals, true);
}

}  // namespace
