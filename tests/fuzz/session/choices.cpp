#include "tests/fuzz/session/choices.h"

namespace fuzz {

uint32_t Choices::Below(uint32_t bound) {
  if (bound <= 1) return 0;
  if (seeded_) return static_cast<uint32_t>(rng_() % bound);
  // As many input bytes as the bound needs, so that small choices cost one byte.
  uint64_t value = 0;
  for (uint64_t span = 1; span < bound && used_ < size_; span <<= 8) value = value << 8 | data_[used_++];
  return static_cast<uint32_t>(value % bound);
}

size_t Choices::Weighted(std::initializer_list<uint32_t> weights) {
  uint32_t total = 0;
  for (uint32_t w : weights) total += w;
  uint32_t pick = Below(total);
  size_t index = 0;
  for (uint32_t w : weights) {
    if (pick < w) return index;
    pick -= w;
    ++index;
  }
  return 0;
}

}  // namespace fuzz
