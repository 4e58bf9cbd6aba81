#!/usr/bin/env bash
# Fails when a source file includes a header of a layer that its own layer
# does not link. The layers and their one-way dependencies are stated once,
# by the kelvo_layer() lines of CMakeLists.txt (a layer may use the layers it
# names and, through them, theirs); app/ holds main, above every layer.
# Tests, benchmarks and fuzz targets may include anything; include/ (the
# installed C interface) nothing of the tree; every other folder with C++
# sources must be a layer.
set -euo pipefail
cd "$(dirname "$0")/.."

free_folders='tests bench fuzz'

declare -A links  # layer -> the layers it names
while read -r name rest; do
  links[$name]=$(printf '%s\n' "$rest" | grep -o 'kelvo_[a-z_]*' | sed 's/^kelvo_//' | tr '\n' ' ' || true)
done < <(sed -n 's/^[[:space:]]*kelvo_layer(\([a-z_]*\)\(.*\))[[:space:]]*$/\1 \2/p' CMakeLists.txt)
if [ ${#links[@]} -eq 0 ]; then
  echo "layers: found no kelvo_layer() lines in CMakeLists.txt" >&2
  exit 1
fi
links[app]="${!links[*]}"

# Every layer that layer $1 may use, itself included.
declare -A usable
reach() {
  local from=$1 layer
  [[ " ${usable[$from]:-} " == *" $2 "* ]] && return
  usable[$from]+=" $2"
  for layer in ${links[$2]:-}; do reach "$from" "$layer"; done
}
for layer in "${!links[@]}"; do reach "$layer" "$layer"; done

# The layer of a path: its top folder when that is a layer.
layer_of() {
  local top=${1%%/*}
  [ -n "${links[$top]+set}" ] && printf '%s' "$top"
  return 0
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
  # include/ is the installed C interface: it stands alone, on the C library.
  if [ "$top" = include ]; then
    if grep -q '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file"; then
      echo "layers: $file is installed alone and may include only system headers" >&2
      faults=$((faults + 1))
    fi
    continue
  fi
  if [ -z "$own" ]; then
    echo "layers: $file is in no layer: give its folder a kelvo_layer() line in CMakeLists.txt" >&2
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
    elif [[ " ${usable[$own]} " != *" $other "* ]]; then
      echo "layers: $file ($own) includes $included ($other, which $own does not link)" >&2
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
