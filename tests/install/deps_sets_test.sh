#!/usr/bin/env bash
# The package sets of scripts/ensure-deps and the builds that use them: `make run` installs
# only what builds and runs build/reader (no browser, no DOS emulator, no print server, no
# WebAssembly toolchain, no test libraries), `make test` all of them, and a build directory
# made for the reader alone configures without looking for any of the test tools.
# Arguments: the source tree.
set -u
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

reader=$("$src/scripts/ensure-deps" --list reader) || fail "ensure-deps --list reader"
tests=$("$src/scripts/ensure-deps" --list test) || fail "ensure-deps --list test"
for pkg in cmake g++ make libncurses-dev; do
  grep -qx -- "$pkg" <<<"$reader" || fail "the reader's set lacks $pkg"
done
for pkg in chromium chromium-driver python3-selenium dosbox cups cups-client printer-driver-cups-pdf \
  poppler-utils strace clang lld wasi-libc binaryen libvterm-dev libgtest-dev clang-format time tmux \
  g++-aarch64-linux-gnu g++-riscv64-linux-gnu libncurses-dev:arm64 qemu-user-static build-riscv64-tinfo \
  g++-mingw-w64-x86-64-posix wine64; do
  grep -qx -- "$pkg" <<<"$reader" && fail "the reader's set installs $pkg"
  grep -qx -- "$pkg" <<<"$tests" || fail "the tests' set lacks $pkg"
done
while read -r pkg; do
  grep -qx -- "$pkg" <<<"$tests" || fail "the tests' set lacks $pkg of the reader's"
done <<<"$reader"
"$src/scripts/ensure-deps" --list nothing >/dev/null 2>&1 && fail "ensure-deps takes an unknown set"

# What make runs for each command, in a build directory not yet made.
dry() { env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -n -C "$src" BUILD="$work/fresh" "$@" 2>&1; }
run_plan=$(dry run)
grep -q 'scripts/ensure-deps reader' <<<"$run_plan" || fail "make run does not install the reader's set:
$run_plan"
grep -qE 'scripts/ensure-deps( test)?$' <<<"$run_plan" && fail "make run installs the tests' set"
grep -q -- '-DTAVRIN_WEB=OFF -DTAVRIN_TESTS=OFF -DTAVRIN_CROSS=OFF' <<<"$run_plan" || fail "make run configures more than the reader"
grep -q 'scripts/ensure-deps test' <<<"$(dry test)" || fail "make test does not install the tests' set"

# The reader's build looks for no tool of the web viewer, the tests or the cross builds.
if ! cmake -S "$src" -B "$work/reader" -DTAVRIN_WEB=OFF -DTAVRIN_TESTS=OFF -DTAVRIN_CROSS=OFF >"$work/configure.log" 2>&1; then
  cat "$work/configure.log" >&2
  fail "the reader's build does not configure"
fi
for variable in GTest_DIR WEB_CLANG WEB_WASM_OPT; do
  grep -q "^$variable:" "$work/reader/CMakeCache.txt" && fail "the reader's build looks for $variable"
done
targets=$(cmake --build "$work/reader" --target help 2>/dev/null)
for target in manual_reader tavrin; do
  grep -qE "^\.\.\. $target( |$)" <<<"$targets" || fail "the reader's build has no target $target"
done
grep -qE '^\.\.\. (web_viewer|unit_tests|cross_readers|arm64_viewer)( |$)' <<<"$targets" &&
  fail "the reader's build builds the web viewer, the tests or the viewers for other processors"
exit $failed
