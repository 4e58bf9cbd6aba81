#!/bin/sh
# Every long option that `kelvo --help` names is in the man page and in the
# bash completion. Skipped (77) by a program without --help.
# Usage: options_documented.sh KELVO MAN_PAGE COMPLETION
set -u
kelvo=$1 page=$2 completion=$3
help=$(${KELVO_EMULATOR:-} "$kelvo" --help < /dev/null) || { echo "kelvo --help failed"; exit 1; }
options=$(printf '%s\n' "$help" | grep -o -e '--[a-z][a-z-]*' | sort -u)
[ -n "$options" ] || { echo "--help names no long option"; exit 1; }
failures=0
for option in $options; do
  # The man page writes each hyphen of an option as \-.
  roff=$(printf '%s' "$option" | sed 's/-/\\\\-/g')
  grep -q -e "$roff" "$page" || { echo "$option is not in the man page"; failures=1; }
  grep -q -e "$option" "$completion" || { echo "$option is not in the bash completion"; failures=1; }
done
exit $failures
