#!/usr/bin/env bash
# Fails when a source file includes a header of a layer above its own, or of
# another layer at the same level. Tests, benchmarks and fuzz targets may
# include anything; every other folder with C++ sources must be in the table.
set -euo pipefail
cd "$(dirname "$0")/.."

# folder            level: a file may include headers of lower levels and its own folder
layers='
platform            0
runtime             0
text                0
console             1
calc                2
formats             3
machine             3
receiver            2
plot                4
cli                 5
app                 6
'
free_folders='tests bench fuzz'

declare -A level
while read -r folder n; do
  [ -n "${folder:-}" ] && level[$folder]=$n
done <<< "$layers"

# The layer of a path: the longest folder of the table it lies in.
layer_of() {
  local path=$1 best='' folder
  for folder in "${!level[@]}"; do
    if [[ $path == "$folder"/* && ${#folder} -gt ${#best} ]]; then best=$folder; fi
  done
  printf '%s' "$best"
}

# The tree's C++ sources: the tracked and new files of a git work tree, or
# every file outside the build folders of an unpacked one.
sources() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.cc' '*.h' '*.hpp'
  else
    find . \( -name .git -o -name 'build*' \) -prune -o -type f \
      \( -name '*.cpp' -o -name '*.cc' -o -name '*.h' -o -name '*.hpp' \) -printf '%P\0'
  fi
}

faults=0
checked=0
while IFS= read -r -d '' file; do
  [ -f "$file" ] || continue
  top=${file%%/*}
  [[ " $free_folders " == *" $top "* ]] && continue
  [[ $file == */* ]] || continue
  own=$(layer_of "$file")
  checked=$((checked + 1))
  if [ -z "$own" ]; then
    echo "layers: $file is in no layer: add its folder to the table in .ci/layers.sh" >&2
    faults=$((faults + 1))
    continue
  fi
  while IFS= read -r included; do
    [ -d "${included%%/*}" ] || continue   # not a header of this tree
    other=$(layer_of "$included")
    if [ -z "$other" ]; then
      [[ " $free_folders " == *" ${included%%/*} "* ]] || continue
      echo "layers: $file includes $included, which no product layer may use" >&2
      faults=$((faults + 1))
    elif [ "$other" != "$own" ] && [ "${level[$other]}" -ge "${level[$own]}" ]; then
      echo "layers: $file ($own) includes $included ($other, not below it)" >&2
      faults=$((faults + 1))
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\/[^"]*\)".*/\1/p' "$file")
done < <(sources)

if [ "$checked" -eq 0 ]; then
  echo "layers: found no source files to check" >&2
  exit 1
fi
if [ "$faults" -gt 0 ]; then
  echo "layers: $faults include(s) against the layering" >&2
  exit 1
fi
echo "layers: every include of $checked files points down"
