# The viewer for Linux on 64-bit RISC-V, built on any Debian machine by Debian's cross
# compiler. Debian 12 has no riscv64 packages, so its static terminfo library is built from
# Debian's ncurses source by scripts/build-riscv64-tinfo.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(CMAKE_C_COMPILER riscv64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER riscv64-linux-gnu-g++)
set(CMAKE_STRIP riscv64-linux-gnu-strip CACHE FILEPATH "")
set(TINFO_STATIC /usr/local/lib/riscv64-linux-gnu/libtinfo.a CACHE FILEPATH "")
