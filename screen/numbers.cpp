// Number conversion to and from text.
#include "screen/numbers.h"

namespace {

// Gives -1 for a character that is no digit in the base; ParseNumber must test for it before it
// trusts the sum.
int DigitValue(uint8_t c, bool hex) {
  if (c >= '0' && c <= '9') return c - '0';
  if (!hex) return -1;
  uint8_t u = UpperChar(c);
  return (u >= 'A' && u <= 'F') ? u - 'A' + 10 : -1;
}

}  // namespace

int32_t ParseNumber(Text text, int16_t& errorPos) {
  int n = text.length, i = 0;
  while (i < n && text.chars[i] == ' ') ++i;
  bool negative = false, hex = false;
  if (i < n && (text.chars[i] == '+' || text.chars[i] == '-')) negative = text.chars[i++] == '-';
  if (i < n && text.chars[i] == '$') {
    hex = true;
    ++i;
  }
  // Decimal must fit a signed 32-bit number; hexadecimal may use all 32 bits.
  const uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
  // 64 bits wide, so one more digit on a value still within the limit cannot wrap before the
  // check.
  uint64_t value = 0;
  errorPos = 0;
  // No digits at all: the error lies just past the end, so "-" gives 2.
  if (i == n) errorPos = static_cast<int16_t>(i + 1);
  for (; i < n && errorPos == 0; ++i) {
    int digit = DigitValue(text.chars[i], hex);
    value = value * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
    if (digit < 0 || value > limit) errorPos = static_cast<int16_t>(i + 1);
  }
  if (errorPos != 0) return 0;
  uint32_t bits = static_cast<uint32_t>(value);
  // Negating as unsigned lets "-2147483648" through; "$FFFFFFFF" comes out as -1.
  return static_cast<int32_t>(negative ? 0u - bits : bits);
}

void FormatNumber(int32_t value, uint8_t width, String255& out) {
  uint8_t digits[12];
  int count = 0;
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  // Runs at least once, so 0 still yields a digit; digits collect lowest first.
  do {
    digits[count++] = static_cast<uint8_t>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  int length = count + (value < 0 ? 1 : 0);
  out.length = 0;
  // The sign counts towards the width: -5 in width 4 gets two blanks. A longer number is never
  // cut.
  for (int pad = length; pad < width; ++pad) AppendChar(out, ' ');
  if (value < 0) AppendChar(out, '-');
  while (count > 0) AppendChar(out, digits[--count]);
}
