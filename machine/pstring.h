// Length-prefixed strings of the system: a length byte and up to Capacity characters
// (Capacity at most 255). Assigning more than fits keeps the first Capacity characters.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr uint8_t kMaxStringLength = 255;

// A read-only view of characters: what WriteAt and the file services take.
struct Text {
  const uint8_t* chars = nullptr;
  uint8_t length = 0;

  constexpr Text() = default;
  constexpr Text(const uint8_t* c, uint8_t n) : chars(c), length(n) {}
  template <size_t N>
  Text(const char (&literal)[N])  // NOLINT: literals convert implicitly
      : chars(reinterpret_cast<const uint8_t*>(literal)), length(static_cast<uint8_t>(N - 1)) {
    static_assert(N - 1 <= kMaxStringLength, "string literal longer than 255 characters");
  }
};

template <uint8_t Capacity>
struct PString {
  static_assert(Capacity >= 1, "a string holds at least one character");
  uint8_t length = 0;
  uint8_t chars[Capacity] = {};

  static constexpr uint8_t capacity = Capacity;
  operator Text() const { return Text(chars, length); }              // NOLINT: views convert implicitly
  uint8_t& operator[](uint8_t index1) { return chars[index1 - 1]; }  // 1-based
  uint8_t operator[](uint8_t index1) const { return chars[index1 - 1]; }
};

using String255 = PString<255>;

// Replaces dst with src, keeping what fits.
template <uint8_t C>
void Assign(PString<C>& dst, Text src) {
  uint8_t n = src.length < C ? src.length : C;
  for (uint8_t i = 0; i < n; ++i) dst.chars[i] = src.chars[i];
  dst.length = n;
}

// Appends one character when there is room; returns false when the string was full.
template <uint8_t C>
bool AppendChar(PString<C>& dst, uint8_t c) {
  if (dst.length >= C) return false;
  dst.chars[dst.length++] = c;
  return true;
}

// Appends as much of src as fits.
template <uint8_t C>
void AppendText(PString<C>& dst, Text src) {
  for (uint8_t i = 0; i < src.length && AppendChar(dst, src.chars[i]); ++i) {
  }
}
