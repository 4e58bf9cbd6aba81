#!/bin/bash
# The bash completion, driven as bash drives it: COMP_WORDS and COMP_CWORD
# set, the function called, COMPREPLY compared. Usage: bash_completion.sh FILE
set -u
export LC_ALL=C
source "$1" || exit 1
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
cd "$work" && mkdir plots && touch chart.svg other.SVG notes.txt "two words.svg"

failures=0
# expect "EXPECTED REPLIES (sorted, one blank between)" WORD...; the last word
# is the one being completed.
expect() {
    local expected=$1
    shift
    COMP_WORDS=(kelvo "$@")
    COMP_CWORD=$#
    COMPREPLY=()
    _kelvo
    local actual
    actual=$(printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd' ')
    if [[ $actual != "$expected" ]]; then
        echo "kelvo $*<TAB>: expected [$expected], got [$actual]"
        failures=$((failures + 1))
    fi
}

# Options by prefix, short and long.
expect "--format --frequencies --frequency" --f
expect "--receiver-nf" --rec
expect "-V" -V
expect "--snr --sweep" --s
# Values of --format, given apart or after '=' (split by COMP_WORDBREAKS or not).
expect "csv" --format c
expect "csv json screen table tsv" --format ""
expect "table tsv" --format = t
expect "csv json screen table tsv" --format =
expect "json" --format=j
# --environment's names, after the last comma of a list.
expect "quiet-rural" --environment q
expect "rural,galactic" --environment rural,g
expect "business,residential business,rural" --environment business,r
# --plot offers directories and SVG files, names with blanks kept whole.
expect "chart.svg other.SVG plots two words.svg" --plot ""
expect "chart.svg" --plot ch
# Numbers get nothing, nor does anything after "--".
expect "" -f ""
expect "" --noise -
expect "" --sweep 1
expect "" -- --f
exit $((failures > 0))
