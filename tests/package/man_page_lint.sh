#!/bin/sh
# The man page renders without a single groff warning. Usage: man_page_lint.sh PAGE
command -v groff >/dev/null 2>&1 || { echo "groff is not installed"; exit 77; }
warnings=$(groff -man -ww -z "$1" 2>&1 >/dev/null)
status=$?
[ -z "$warnings" ] && [ "$status" -eq 0 ] && exit 0
printf '%s\n' "$warnings"
exit 1
