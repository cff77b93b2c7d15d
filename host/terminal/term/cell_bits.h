// A terminal cell's four bytes as values, for the comparisons and conversions that run for
// every cell: the presenter's difference engine and the making of frames both take them.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "host/terminal/term/cell_style.h"

namespace terminal {

inline constexpr uint8_t kVisibleOnBlank = kReverse | kUnderline;  // the flags a blank shows

// The cell tests below run for every cell compared: inline, so that a comparison stays a few
// instructions.
inline bool IsPlainBlank(const TermCell& c) { return c.glyph == ' ' && (c.style.flags & kVisibleOnBlank) == 0; }

// A cell's four bytes as one value, so that the common case, a cell unchanged, is one
// comparison.
inline uint32_t Bits(const TermCell& c) {
  static_assert(sizeof(TermCell) == sizeof(uint32_t), "a cell is its glyph and three style bytes");
  uint32_t bits;
  std::memcpy(&bits, &c, sizeof bits);
  return bits;
}

// The glyph byte in the place it has in a cell's four bytes, the first.
constexpr uint32_t GlyphBits(uint8_t glyph) {
  return std::endian::native == std::endian::little ? glyph : static_cast<uint32_t>(glyph) << 24;
}

// Two cells' eight bytes as one value, for the scans that pass over runs of cells.
inline uint64_t PairBits(const TermCell* c) {
  uint64_t bits;
  std::memcpy(&bits, c, sizeof bits);
  return bits;
}
constexpr uint64_t Twice(uint32_t v) { return v | uint64_t{v} << 32; }

inline TermCell BlankCell(uint8_t bg) { return TermCell{' ', CellStyle{kDefaultColor, bg, 0}}; }

// Sets n cells to `cell`, as words of four cells (a cell's own assignment goes byte by byte).
inline void FillCells(TermCell* cells, size_t n, const TermCell& cell) {
  uint64_t two = Twice(Bits(cell));
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    std::memcpy(static_cast<void*>(cells + i), &two, sizeof two);
    std::memcpy(static_cast<void*>(cells + i + 2), &two, sizeof two);
  }
  for (; i < n; ++i) cells[i] = cell;
}

// A table of cells made n long, each `cell`.
inline void AssignCells(std::vector<TermCell>& cells, size_t n, const TermCell& cell) {
  if (cells.size() != n) cells.resize(n);
  FillCells(cells.data(), n, cell);
}

}  // namespace terminal
