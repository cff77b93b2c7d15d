// Terminfo's parameterised strings filled in by the host itself: the numbers pushed, worked
// and printed as terminfo's stack language says, at a small cost for each string and with no
// arithmetic that can trap. The forms the entries use in practice are all covered; what is
// left (termcap's kind, which prints before naming a parameter, static variables, flags before
// anything but a number) is for libtinfo to fill in, and a string parameter (%s, %l) is never
// taken, as the reader has only numbers to give.
#pragma once
#include <string>
#include <string_view>

namespace terminal {

enum class Filled : uint8_t {
  Done,         // `out` holds the string with its parameters
  Refused,      // the string takes a string parameter, or works on one: no numbers fill it in
  Unsupported,  // a form left to libtinfo; `out` holds nothing of use
};

// Fills in `capability` (without padding) with p1 and p2 (the others 0), appending to `out`.
Filled FillParameters(std::string_view capability, int p1, int p2, std::string& out);

// Why libtinfo or this filling could not be trusted with the string: it takes a string parameter
// (%s, %l), or it is left to libtinfo and divides (%/, %m), which may trap there. Null when
// the string is safe to fill in.
const char* UnsafeParameters(std::string_view capability);

// Writes v in decimal at `to` (12 characters at most, the sign included); returns the end.
char* WriteDecimal(int v, char* to);

}  // namespace terminal
