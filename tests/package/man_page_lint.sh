#!/bin/sh
# The man page renders without a single groff warning, and in an 80-column
# `man` no line runs past the 80th column. Usage: man_page_lint.sh PAGE
# Both tools come with man-db; a machine without them has not installed what
# the tests need, which is a failure, not a reason to pass.
for tool in groff man; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed (Debian: man-db)"; exit 1; }
done
warnings=$(groff -man -ww -z "$1" 2>&1 >/dev/null)
status=$?
if [ -n "$warnings" ] || [ "$status" -ne 0 ]; then
  printf '%s\n' "$warnings"
  exit 1
fi
# In the C locale the page is ASCII, so awk's length counts columns.
page=$(LC_ALL=C MANWIDTH=80 MAN_KEEP_FORMATTING= man -l "$1" 2>/dev/null) && [ -n "$page" ] || {
  echo "man -l could not render the page"
  LC_ALL=C man -l "$1" 2>&1 >/dev/null | head -n 5
  exit 1
}
wide=$(printf '%s\n' "$page" | awk 'length > 80')
[ -z "$wide" ] && exit 0
printf 'lines past 80 columns in man -l:\n%s\n' "$wide"
exit 1
