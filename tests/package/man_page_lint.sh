#!/bin/sh
# The man page renders without a single groff warning, and in an 80-column
# `man` no line runs past the 80th column. Usage: man_page_lint.sh PAGE
command -v groff >/dev/null 2>&1 || { echo "groff is not installed"; exit 77; }
warnings=$(groff -man -ww -z "$1" 2>&1 >/dev/null)
status=$?
if [ -n "$warnings" ] || [ "$status" -ne 0 ]; then
  printf '%s\n' "$warnings"
  exit 1
fi
command -v man >/dev/null 2>&1 || exit 0
# In the C locale the page is ASCII, so awk's length counts columns.
wide=$(LC_ALL=C MANWIDTH=80 MAN_KEEP_FORMATTING= man -l "$1" 2>/dev/null | awk 'length > 80')
[ -z "$wide" ] && exit 0
printf 'lines past 80 columns in man -l:\n%s\n' "$wide"
exit 1
