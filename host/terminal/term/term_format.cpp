// The stack language of terminfo's parameterised strings: %p pushes a parameter, %{n} and
// %'c' constants, the operators pop two and push one, %d and the other formats pop and print,
// %? %t %e %; choose. A pop from an empty stack gives 0 and a push onto a full one (20 deep)
// is dropped; a division by 0 gives 0 and arithmetic wraps instead of trapping.
#include "host/terminal/term/term_format.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace terminal {
namespace {

constexpr int kStackDepth = 20;

struct Stack {
  int values[kStackDepth];
  int depth = 0;
  void Push(int v) {
    if (depth < kStackDepth) values[depth++] = v;
  }
  int Pop() { return depth > 0 ? values[--depth] : 0; }
};

int Wrapped(int64_t v) { return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// The result of a binary operator on x (pushed first) and y; false for a character that is none.
bool Operate(char op, int x, int y, int& result) {
  int64_t a = x, b = y;
  switch (op) {
    case '+': result = Wrapped(a + b); return true;
    case '-': result = Wrapped(a - b); return true;
    case '*': result = Wrapped(a * b); return true;
    case '/': result = b != 0 ? Wrapped(a / b) : 0; return true;
    case 'm': result = b != 0 ? Wrapped(a % b) : 0; return true;
    case '&': result = x & y; return true;
    case '|': result = x | y; return true;
    case '^': result = x ^ y; return true;
    case '=': result = x == y; return true;
    case '>': result = x > y; return true;
    case '<': result = x < y; return true;
    case 'A': result = x && y; return true;
    case 'O': result = x || y; return true;
    default: return false;
  }
}

void AppendDecimal(int v, std::string& out) {
  char digits[12];
  out.append(digits, static_cast<size_t>(WriteDecimal(v, digits) - digits));
}

// Past the rest of a %t's or %e's branch: from `at` to the %e (when `toElse`) or %; that ends
// it at the same depth of %? nesting; the index of that letter, or the string's end.
size_t SkipBranch(std::string_view s, size_t at, bool toElse) {
  int level = 0;
  while (at < s.size()) {
    if (s[at] == '%' && at + 1 < s.size()) {
      char c = s[++at];
      if (c == '?') {
        ++level;
      } else if (c == ';') {
        if (level == 0) return at;
        --level;
      } else if (c == 'e' && toElse && level == 0) {
        return at;
      }
    }
    ++at;
  }
  return at;
}

// A printf conversion's flags, width and precision after a '%' (with ':' allowing '-'), up
// to the letter; empty when there are none. False for a form left to libtinfo: flags before
// anything but a number's format, or a width beyond reason.
bool ReadFlags(std::string_view s, size_t& at, std::string& flags) {
  bool allowMinus = false, dot = false;
  int value = 0;
  for (; at < s.size(); ++at) {
    char c = s[at];
    if (c == ':') {
      allowMinus = true;
    } else if (c == '#' || c == ' ' || (c == '-' && allowMinus)) {
      flags += c;
    } else if (c == '.') {
      if (dot) return false;
      dot = true, value = 0;
      flags += c;
    } else if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      if (value > 10000) return false;
      flags += c;
    } else {
      break;
    }
  }
  if (at >= s.size()) return false;
  char c = s[at];
  return flags.empty() || c == 'd' || c == 'o' || c == 'x' || c == 'X';
}

}  // namespace

Filled FillParameters(std::string_view s, int p1, int p2, std::string& out) {
  int params[9] = {p1, p2, 0, 0, 0, 0, 0, 0, 0};
  int variables[26] = {};
  bool counted = false;
  // A string that prints before it names any parameter is of termcap's kind, whose parameters
  // libtinfo puts on the stack first; such strings are left to it.
  bool sawParameter = false;
  Stack stack;
  std::string flags;
  for (size_t at = 0; at < s.size(); ++at) {
    if (s[at] != '%') {  // the text up to the next '%' as it stands
      size_t next = s.find('%', at);
      if (next == std::string_view::npos) next = s.size();
      out.append(s.data() + at, next - at);
      at = next - 1;
      continue;
    }
    if (++at >= s.size()) break;  // a '%' that ends the string prints nothing
    char c = s[at];
    flags.clear();
    if (c == ':' || c == '#' || c == ' ' || c == '.' || (c >= '0' && c <= '9')) {  // flags: rare
      if (!ReadFlags(s, at, flags)) return Filled::Unsupported;
      c = s[at];
    }
    switch (c) {
      case '%': out += '%'; break;
      case 'd':
      case 'o':
      case 'x':
      case 'X': {
        if (!sawParameter) return Filled::Unsupported;
        int v = stack.Pop();
        if (c == 'd' && flags.empty()) {
          AppendDecimal(v, out);
          break;
        }
        char format[24], text[10040];
        std::snprintf(format, sizeof format, "%%%s%c", flags.c_str(), c);
        int n = std::snprintf(text, sizeof text, format, v);
        if (n < 0 || static_cast<size_t>(n) >= sizeof text) return Filled::Unsupported;
        out.append(text, static_cast<size_t>(n));
        break;
      }
      case 'c': {
        if (!sawParameter) return Filled::Unsupported;
        int v = stack.Pop();
        out += v == 0 ? '\200' : static_cast<char>(v);  // a NUL would end the string
        break;
      }
      case 's':
      case 'l': return Filled::Refused;
      case 'p':
        if (at + 1 >= s.size() || s[at + 1] < '1' || s[at + 1] > '9') return Filled::Unsupported;
        stack.Push(params[s[++at] - '1']);
        sawParameter = true;
        break;
      case 'P':
      case 'g':
        if (at + 1 >= s.size() || s[at + 1] < 'a' || s[at + 1] > 'z') return Filled::Unsupported;  // static ones
        if (c == 'P')
          variables[s[++at] - 'a'] = stack.Pop();
        else
          stack.Push(variables[s[++at] - 'a']);
        break;
      case '\'':
        if (at + 2 >= s.size() || s[at + 2] != '\'') return Filled::Unsupported;
        stack.Push(static_cast<unsigned char>(s[at + 1]));
        at += 2;
        break;
      case '{': {
        int64_t number = 0;
        size_t digits = 0;
        for (++at; at < s.size() && s[at] >= '0' && s[at] <= '9' && digits < 10; ++at, ++digits)
          number = number * 10 + (s[at] - '0');
        if (at >= s.size() || s[at] != '}' || number > INT32_MAX) return Filled::Unsupported;
        stack.Push(static_cast<int>(number));
        break;
      }
      case '!': stack.Push(!stack.Pop()); break;
      case '~': stack.Push(~stack.Pop()); break;
      case 'i':  // once, however often it is written
        if (!counted) ++params[0], ++params[1];
        counted = true;
        break;
      case '?':
      case ';': break;
      case 't':
        if (!stack.Pop()) at = SkipBranch(s, at + 1, true);
        break;
      case 'e': at = SkipBranch(s, at + 1, false); break;
      default: {
        int y = stack.Pop(), x = stack.Pop(), result = 0;
        if (!Operate(c, x, y, result)) return Filled::Unsupported;
        stack.Push(result);
      }
    }
  }
  return Filled::Done;
}

const char* UnsafeParameters(std::string_view s) {
  bool divides = false, leftToLibrary = false;
  for (size_t at = 0; at + 1 < s.size(); ++at) {
    if (s[at] != '%') continue;
    char c = s[++at];
    if (c == '%') continue;
    bool allowMinus = false;  // flags as a conversion reads them: '-' only after ':'
    while (at + 1 < s.size() &&
           (c == ':' || c == '#' || c == ' ' || c == '.' || (c >= '0' && c <= '9') || (c == '-' && allowMinus))) {
      allowMinus = allowMinus || c == ':';
      c = s[++at];
    }
    if (c == 's' || c == 'l') return "it takes a string parameter";
    if (c == '/' || c == 'm') divides = true;
    if ((c == 'P' || c == 'g') && at + 1 < s.size() && s[at + 1] >= 'A' && s[at + 1] <= 'Z') leftToLibrary = true;
  }
  if (!divides) return nullptr;
  std::string scratch;
  if (leftToLibrary || FillParameters(s, 0, 0, scratch) == Filled::Unsupported)
    return "it divides in a form left unchecked";
  return nullptr;
}

char* WriteDecimal(int v, char* to) {
  char digits[12];
  char* start = digits + sizeof digits;
  uint32_t magnitude = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
  do {
    *--start = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (v < 0) *--start = '-';
  size_t n = static_cast<size_t>(digits + sizeof digits - start);
  std::memcpy(to, start, n);
  return to + n;
}

}  // namespace terminal
