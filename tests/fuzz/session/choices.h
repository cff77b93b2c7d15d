// Where a randomised session takes its decisions from: a seeded generator (the randomised
// test) or the bytes of a fuzz input (libFuzzer). Every decision of the document maker and
// the user model goes through here, so one seed or one input replays one session exactly.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <random>

namespace fuzz {

class Choices {
 public:
  explicit Choices(uint64_t seed) : rng_(seed), seeded_(true) {}
  Choices(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  // A number from 0 to bound - 1; 0 for a bound of 0 or 1, and once a fuzz input is used up.
  uint32_t Below(uint32_t bound);
  // A number from lo to hi, both included.
  uint32_t Between(uint32_t lo, uint32_t hi) { return lo + Below(hi - lo + 1); }
  bool Percent(uint32_t percent) { return Below(100) < percent; }
  // The index of one weight, chosen in proportion to the weights.
  size_t Weighted(std::initializer_list<uint32_t> weights);
  template <class T>
  const T& Pick(std::initializer_list<T> items) {
    return items.begin()[Below(static_cast<uint32_t>(items.size()))];
  }

  // A fuzz input has no more bytes; a seeded generator never runs out.
  bool Exhausted() const { return !seeded_ && used_ >= size_; }

 private:
  std::mt19937_64 rng_;
  bool seeded_ = false;
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t used_ = 0;
};

}  // namespace fuzz
