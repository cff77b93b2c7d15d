// Terminfo's parameter language for the built-in xterm description on the Windows console:
// %i, %pN, %d, %c, %s, %{N}, %'c', the arithmetic and comparisons, and %? %t %e %;. No
// database is read, so setupterm finds no entry and the lookups find nothing.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "host/windows/tinfo/term.h"

TERMINAL* cur_term = nullptr;

int setupterm(const char*, int, int* status) {
  if (status != nullptr) *status = 0;
  return ERR;
}
int del_curterm(TERMINAL*) { return OK; }
char* tigetstr(const char*) { return nullptr; }
int tigetnum(const char*) { return -2; }
int tigetflag(const char*) { return -1; }

namespace {

constexpr int kParams = 9;

struct Machine {
  long stack[32];
  int depth = 0;
  void Push(long v) {
    if (depth < 32) stack[depth++] = v;
  }
  long Pop() { return depth > 0 ? stack[--depth] : 0; }
};

// Skips from just after %t (condition false) or %e to the matching %e or %; of this level;
// `toEnd` skips %e as well.
const char* Skip(const char* p, bool toEnd) {
  int level = 0;
  for (; *p; ++p) {
    if (p[0] != '%' || p[1] == '\0') continue;
    ++p;
    if (*p == '?')
      ++level;
    else if (*p == ';') {
      if (level == 0) return p + 1;
      --level;
    } else if (*p == 'e' && level == 0 && !toEnd) {
      return p + 1;
    }
  }
  return p;
}

}  // namespace

char* tiparm(const char* capability, ...) {
  static std::string out;
  long params[kParams] = {};
  // Only the parameters that the string names are read, as many as the caller passed.
  int used = 0;
  for (const char* p = capability; *p; ++p)
    if (p[0] == '%' && p[1] == 'p' && p[2] >= '1' && p[2] <= '9' && p[2] - '0' > used) used = p[2] - '0';
  va_list args;
  va_start(args, capability);
  for (int i = 0; i < used; ++i) params[i] = va_arg(args, int);
  va_end(args);
  out.clear();
  Machine m;
  for (const char* p = capability; *p;) {
    if (*p != '%') {
      out += *p++;
      continue;
    }
    ++p;
    char c = *p ? *p++ : '\0';
    switch (c) {
      case '%': out += '%'; break;
      case 'i': ++params[0], ++params[1]; break;
      case 'p':
        if (*p >= '1' && *p <= '9') m.Push(params[*p - '1']);
        if (*p) ++p;
        break;
      case 'd': out += std::to_string(m.Pop()); break;
      case 'c': out += static_cast<char>(m.Pop()); break;
      case '{': {
        long v = 0;
        while (*p >= '0' && *p <= '9') v = v * 10 + (*p++ - '0');
        if (*p == '}') ++p;
        m.Push(v);
        break;
      }
      case '\'':
        m.Push(static_cast<unsigned char>(*p));
        if (*p) ++p;
        if (*p == '\'') ++p;
        break;
      case '+':
      case '-':
      case '*':
      case '/':
      case 'm':
      case '<':
      case '>':
      case '=':
      case '&':
      case '|':
      case '^':
      case 'A':
      case 'O': {
        long b = m.Pop(), a = m.Pop(), r = 0;
        switch (c) {
          case '+': r = a + b; break;
          case '-': r = a - b; break;
          case '*': r = a * b; break;
          case '/': r = b != 0 ? a / b : 0; break;
          case 'm': r = b != 0 ? a % b : 0; break;
          case '<': r = a < b; break;
          case '>': r = a > b; break;
          case '=': r = a == b; break;
          case '&': r = a & b; break;
          case '|': r = a | b; break;
          case '^': r = a ^ b; break;
          case 'A': r = a && b; break;
          case 'O': r = a || b; break;
        }
        m.Push(r);
        break;
      }
      case '!': m.Push(!m.Pop()); break;
      case '~': m.Push(~m.Pop()); break;
      case '?': break;
      case 't':
        if (m.Pop() == 0) p = Skip(p, false);
        break;
      case 'e': p = Skip(p, true); break;
      case ';': break;
      default: break;
    }
  }
  return out.data();
}
