#!/usr/bin/env bash
# make install into temporary DESTDIRs (the default PREFIX and a given one): exactly tavrin,
# tavrin-manual, the man page tavrin(1) and the viewers for other processors that the test
# build makes, with their modes; the programs are stripped and
# work; the man page covers every command, option and exit code that `tavrin --help` names; make
# uninstall removes exactly those files. Arguments: the source tree and the build tree.
set -u
src=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

# make of the source tree on this build, apart from any make that runs the tests
run_make() {
  if ! env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -s -C "$src" BUILD="$build" JOBS=2 "$@" >"$work/make.log" 2>&1; then
    cat "$work/make.log" >&2
    fail "make $*"
  fi
}

files_with_modes() { (cd "$1" && find . -type f -printf '%p %m\n' | sort); }

run_make install DESTDIR="$work/default"
want="./usr/local/bin/tavrin 755
./usr/local/bin/tavrin-manual 755
./usr/local/lib/tavrin/viewer-linux-arm64 755
./usr/local/lib/tavrin/viewer-linux-riscv64 755
./usr/local/share/man/man1/tavrin.1 644"
got=$(files_with_modes "$work/default")
[ "$got" = "$want" ] || fail "make install with the default PREFIX installed:
$got
instead of:
$want"

root="$work/staged"
prefix=/opt/tavrin
run_make install DESTDIR="$root" PREFIX="$prefix"
bin="$root$prefix/bin"
page="$root$prefix/share/man/man1/tavrin.1"
[ -f "$page" ] || fail "no man page at $page"

cmp -s "$bin/tavrin-manual" "$build/reader" || fail "tavrin-manual is not the manual's reader"
# Installed programs carry no symbols or debug information (the build's tavrin does).
for program in tavrin tavrin-manual; do
  sections=$(readelf -S -W "$bin/$program" | grep -oE '\.(symtab|debug_[a-z_]+)' | sort -u | tr '\n' ' ')
  [ -z "$sections" ] || fail "the installed $program is not stripped: it has $sections"
done
"$bin/tavrin-manual" --version | grep -qx "Document: Tavrin reader: the manual" || fail "tavrin-manual --version"
mkdir "$work/elsewhere"
printf 'A line made elsewhere\n' >"$work/elsewhere/doc.txt"
(cd "$work/elsewhere" && "$bin/tavrin" make doc.txt -o made) || fail "the installed tavrin cannot make a reader"
[ "$("$work/elsewhere/made" | cat)" = "A line made elsewhere" ] || fail "the reader made by the installed tavrin"
# It finds the viewers for other processors beside it, in PREFIX/lib/tavrin.
for target in linux-arm64:AArch64 linux-riscv64:RISC-V; do
  (cd "$work/elsewhere" && "$bin/tavrin" make --target "${target%%:*}" doc.txt -o "made-${target%%:*}") ||
    fail "the installed tavrin cannot make a reader for ${target%%:*}"
  readelf -h "$work/elsewhere/made-${target%%:*}" 2>/dev/null | grep -q "Machine: *${target#*:}" ||
    fail "the reader for ${target%%:*} is not a program for ${target#*:}"
done

# The man page against the usage text, with troff's escapes and fonts taken out.
help=$("$bin/tavrin" --help)
text=$(sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' -e 's/\\&//g' "$page")
for verb in $(grep -oE 'tavrin [a-z]+ ' <<<"$help" | awk '{print $2}' | sort -u); do
  grep -qE "^\.(TP|B|BR|BI)? *$verb\b|^\.B tavrin $verb\b|^\.B $verb\b" <<<"$text" ||
    fail "docs/tavrin.1 does not describe the command '$verb' that tavrin --help names"
done
for option in $(grep -oE -- '(^|[ [|(])--?[a-z][a-z0-9-]*' <<<"$help" | grep -oE -- '--?[a-z][a-z0-9-]*' | sort -u); do
  grep -qF -- "$option" <<<"$text" ||
    fail "docs/tavrin.1 does not describe the option $option that tavrin --help names: add it to its OPTIONS"
done
codes=$(grep -i '^exit codes:' <<<"$help" | grep -oE '\b[0-9]+ ' | tr -d ' ')
[ -n "$codes" ] || fail "tavrin --help names no exit codes"
for code in $codes; do
  awk '/^\.SH EXIT STATUS/{on=1; next} /^\.SH/{on=0} on' <<<"$text" | grep -qx "\.B $code" ||
    fail "docs/tavrin.1 has no exit status $code, which tavrin --help names"
done
for section in NAME SYNOPSIS COMMANDS OPTIONS NOTATION "EXIT STATUS"; do
  grep -qx "\.SH $section" <<<"$text" || fail "docs/tavrin.1 has no section $section"
done
if command -v groff >/dev/null; then
  warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
  [ -z "$warnings" ] || fail "groff warns about docs/tavrin.1: $warnings"
fi

# Uninstall takes exactly what install put there; a file of someone else's stays.
touch "$bin/someone-elses"
run_make uninstall DESTDIR="$root" PREFIX="$prefix"
left=$(cd "$root" && find . -type f | sort)
[ "$left" = "./opt/tavrin/bin/someone-elses" ] || fail "make uninstall left or took:
$left"
run_make uninstall DESTDIR="$work/default"
[ -z "$(cd "$work/default" && find . -type f)" ] || fail "make uninstall with the default PREFIX left files"

[ "$failed" = 0 ] && echo "install and uninstall: as expected"
exit "$failed"
