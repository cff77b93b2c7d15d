#!/usr/bin/env bash
# What the README and tavrin(1) say against the tree and the programs: every path that the
# README's Layout names exists and every folder of the system code is named there; no size
# of the made readers that no test checks; tavrin(1)'s SYNOPSIS offers the targets that
# `tavrin --help` offers; and no example extracts a reader over the text it was made from.
# Arguments: the source tree and the tavrin program.
set -u
src=$1
tavrin=$2
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

layout=$(sed -n '/^## Layout/,/^## /p' "$src/README.md")
while read -r path; do
  [ -e "$src/$path" ] || fail "the README's Layout names $path, which is not in the tree"
done < <(grep -oE '`[A-Za-z0-9_./-]+`' <<<"$layout" | tr -d '`' | grep -E '/|\.(cpp|h|txt|1|md|cmake)$' | grep -v '^build/')
for folder in viewer navigate print page document screen codepage host tools tests bench; do
  grep -q "\`$folder/" <<<"$layout" || fail "the README's Layout leaves out $folder/"
done

# Sizes drift with every change; the README gives those of the made readers only where a test
# checks them, and none is checked.
grep -nE '(READER\.COM|reader\.html)` \((about )?[0-9][0-9,.]* ?(bytes|KB)' "$src/README.md" &&
  fail "the README gives a size of a made reader"

# The targets as tavrin names them when refusing another ("--target takes posix, dos or web,
# not 'x'"), against those of the SYNOPSIS and the option's description.
targets=$("$tavrin" make x -o y --target none-such 2>&1 | grep -oE 'takes [a-z0-9, -]+ or [a-z0-9-]+' |
  sed -E 's/^takes //; s/,? or /|/; s/, /|/g')
[ -n "$targets" ] || fail "tavrin names no targets"
# The SYNOPSIS names the value (NAME) or lists every target.
page_targets=$(grep -A1 -F '.RB [ \-\-target' "$src/docs/tavrin.1" | sed -n 2p |
  sed -E 's/^\.[BI]R //; s/ \]$//; s/ //g; s/\\-/-/g')
[ "$page_targets" = "$targets" ] || [ "$page_targets" = NAME ] ||
  fail "tavrin(1)'s SYNOPSIS offers --target '$page_targets', tavrin '$targets'"
description=$(sed -n '/^\.BI \\-\\-target/,/^\.TP/p' "$src/docs/tavrin.1" | sed 's/\\-/-/g')
for target in ${targets//|/ }; do
  grep -qE "^\.BR? $target( |,|\$)" <<<"$description" || fail "tavrin(1) does not describe --target $target"
done

examples=$(sed -n '/^\.SH EXAMPLES/,/^\.SH /p' "$src/docs/tavrin.1" | sed 's/\\-/-/g')
while read -r source; do
  grep -qE "tavrin extract .*> *$source\$" <<<"$examples" &&
    fail "tavrin(1)'s example extracts a reader over $source, the text it was made from"
done < <(grep -oE 'tavrin make [^ ]+' <<<"$examples" | cut -d' ' -f3)
exit $failed
