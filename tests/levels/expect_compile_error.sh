#!/bin/sh
# expect_compile_error.sh EXPECTED COMPILER OUT ARGS... -- the level compiler must refuse its
# files with the message EXPECTED (a grep pattern) and leave no table behind.
expected=$1 compiler=$2 out=$3
shift 3
rm -f "$out"
if "$compiler" "$out" "$@" > "$out.log" 2>&1; then
  echo "the level compiler accepted a broken level"; cat "$out.log"; exit 1
fi
cat "$out.log"
grep -q -- "$expected" "$out.log" || { echo "missing the message: $expected"; exit 1; }
[ ! -e "$out" ] || { echo "a table was written"; exit 1; }
