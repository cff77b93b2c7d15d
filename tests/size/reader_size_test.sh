#!/usr/bin/env bash
# Every made reader is a copy of the viewer, so its size is what each document costs on disk
# and at start-up. The manual's reader was 1,265,512 bytes when this bound was set; the bound
# leaves about 10% for growth, and the C++ locale machinery that one string stream once
# brought in (2,171,176 bytes) is far above it. The viewer (with its symbols) must not hold
# iostreams or locale facets at all. Arguments: the reader and the viewer it was made from.
set -u
reader=$1
viewer=$2
bound=1400000
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

size=$(stat -c %s "$reader") || exit 1
[ "$size" -le "$bound" ] || fail "$reader is $size bytes, over the bound of $bound"

symbols=$(nm -C "$viewer" 2>/dev/null) || {
  echo "FAIL: no symbols in $viewer to check" >&2
  exit 1
}
[ -n "$symbols" ] || fail "no symbols in $viewer to check"
# Names that only the stream and locale parts of the C++ library define.
pattern='std::locale::|std::ios_base|std::basic_ios<|std::basic_istream<|std::basic_ostream<|std::basic_stringbuf<|std::(__cxx11::)?basic_(i|o)?stringstream<|std::num_get<|std::num_put<|std::ctype<|std::__cxx11::time_get<|std::__cxx11::money_get<'
found=$(grep -E "$pattern" <<<"$symbols" | head -5)
[ -z "$found" ] || fail "the viewer links iostreams or locale facets, for example:
$found"

# A reader whose text fits its block takes no address space for the larger form: the larger
# text and its index are mapped only when the block says the text follows the program. Its
# zero-filled data stays small, and it runs whole within 2,600 KB of address space (with the
# 1 MiB table of old it died at exec under that limit).
bss_bound=262144
bss=$(size -A "$viewer" | awk '$1 == ".bss" { print $2 }')
[ -n "$bss" ] && [ "$bss" -le "$bss_bound" ] || fail "the viewer's zero-filled data is ${bss:-unknown} bytes, over $bss_bound"
whole=$("$reader" </dev/null 2>&1) || fail "the reader's plain output fails without a limit"
limited=$(ulimit -v 2600 && "$reader" </dev/null 2>&1)
status=$?
[ "$status" = 0 ] || fail "the reader exits with $status within 2,600 KB of address space"
[ "$limited" = "$whole" ] || fail "the reader's plain output within 2,600 KB of address space differs"

[ "$failed" = 0 ] && echo "reader: $size bytes (bound $bound), zero-filled data $bss bytes; no iostreams or locale facets in the viewer"
exit "$failed"
