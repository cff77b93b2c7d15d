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

[ "$failed" = 0 ] && echo "reader: $size bytes (bound $bound); no iostreams or locale facets in the viewer"
exit "$failed"
