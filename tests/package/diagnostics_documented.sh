#!/bin/sh
# Every error report that a whole-run fixture shows has its place explained
# in the man page's DIAGNOSTICS. Usage: diagnostics_documented.sh PAGE FIXTURES_DIR
set -u
page=$1 fixtures=$2
diagnostics=$(sed -n '/^\.SH DIAGNOSTICS/,/^\.SH /p' "$page")
[ -n "$diagnostics" ] || { echo "the man page has no DIAGNOSTICS section"; exit 1; }
failures=0
for output in "$fixtures"/*.out; do
  place=$(sed -n 's/.*Error [0-9]* at pgm-ctr: \([0-9]*\).*/\1/p' "$output")
  [ -n "$place" ] || continue
  printf '%s\n' "$diagnostics" | grep -q -w "$place" ||
    { echo "$(basename "$output"): place $place is not in DIAGNOSTICS"; failures=1; }
done
exit $failures
