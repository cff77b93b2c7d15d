#!/usr/bin/env bash
# The readers for other processors against this machine's: the manual's reader for each is
# at most 10% larger than this machine's, and its viewer (with its symbols, read by that
# processor's nm) holds no iostreams or locale facets, as this machine's must not.
# Arguments: this machine's reader, then for each processor READER:VIEWER:NM.
set -u
native=$1
shift
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}
base=$(stat -c %s "$native") || exit 1
bound=$((base * 110 / 100))
pattern='std::locale::|std::ios_base|std::basic_ios<|std::basic_istream<|std::basic_ostream<|std::basic_stringbuf<|std::num_get<|std::num_put<'
for entry in "$@"; do
  IFS=: read -r reader viewer nm <<<"$entry"
  size=$(stat -c %s "$reader") || {
    fail "no $reader"
    continue
  }
  [ "$size" -le "$bound" ] || fail "$reader is $size bytes, more than 10% over this machine's $base"
  symbols=$("$nm" -C "$viewer" 2>/dev/null)
  [ -n "$symbols" ] || fail "no symbols in $viewer to check"
  found=$(grep -E "$pattern" <<<"$symbols" | head -3)
  [ -z "$found" ] || fail "$viewer links iostreams or locale facets, for example:
$found"
  echo "$reader: $size bytes ($((size * 100 / base))% of this machine's $base)"
done
exit "$failed"
