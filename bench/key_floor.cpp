// The least a program can do for a key on a terminal: sleep until input comes, read it and
// write a Down's worth of bytes (50). The benchmark measures its CPU per key in the same
// pseudo-terminal as the reader and less, as the floor under both.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

int main() {
  struct termios modes {};
  tcgetattr(STDIN_FILENO, &modes);
  cfmakeraw(&modes);
  tcsetattr(STDIN_FILENO, TCSANOW, &modes);
  char input[512], output[50];
  for (char& c : output) c = 'x';
  for (;;) {
    struct pollfd p = {STDIN_FILENO, POLLIN, 0};
    if (poll(&p, 1, -1) < 0) continue;
    if (read(STDIN_FILENO, input, sizeof input) <= 0) return 0;
    if (write(STDOUT_FILENO, output, sizeof output) < 0) return 1;
  }
}
