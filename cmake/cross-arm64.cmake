# The viewer for Linux on ARM64 (aarch64), built on any Debian machine by Debian's cross
# compiler, with arm64's static terminfo library from libncurses-dev:arm64 (multiarch).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_STRIP aarch64-linux-gnu-strip CACHE FILEPATH "")
set(TINFO_STATIC /usr/lib/aarch64-linux-gnu/libtinfo.a CACHE FILEPATH "")
