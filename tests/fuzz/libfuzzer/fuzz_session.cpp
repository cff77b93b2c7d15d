// libFuzzer over the randomised session: the bytes of an input are the decisions of the
// document maker and of the user model, so an input is one document and one key sequence.
// A broken invariant prints the document and the keys and aborts, which libFuzzer reports
// and saves as a crash input.
#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/session/session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::WorkDir dir;  // every export lands here
  fuzz::Choices choices(data, size);
  fuzz::SessionLimits limits;
  limits.maxKeys = 2000;  // the input's bytes run out long before this
  fuzz::SessionReport report = fuzz::RunSession(choices, limits, dir);
  if (!report.failure.empty()) {
    fprintf(stderr, "\n%s\n%s\n", report.failure.c_str(), report.Replay().c_str());
    abort();
  }
  return 0;
}
