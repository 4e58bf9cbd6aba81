#!/usr/bin/env bash
# Hostile ground, through the built program: chart targets that are special
# files, links, other users' files and files of a user without the rights;
# kills and a file size limit during the chart's write; the order of sync and
# rename; no /dev/null (a chroot); few descriptors; and the terminal tests
# whose output stalls or whose output a pager reads. Everything that makes
# files or devices happens on a tmpfs of a private mount namespace, so the
# system's own /dev and /tmp are never touched. Needs root; installs strace.
# KELVO=path runs another build of the program (to see what it did before).
set -euo pipefail
cd "$(dirname "$0")/.."

kelvo=$(realpath -m "${KELVO:-build/kelvo}")
user="kelvo-hostile"

if [ -z "${KELVO_HOSTILE_DIR:-}" ]; then
  [ "$(id -u)" = 0 ] || { echo "hostile.sh: needs root (a mount namespace, devices, another user)" >&2; exit 1; }
  .ci/install hostile
  if [ ! -x "$kelvo" ]; then
    cmake --preset default >/dev/null
    cmake --build --preset default --target kelvo
  fi
  id "$user" >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin "$user"
  dir=$(mktemp -d /tmp/kelvo-hostile.XXXXXX)
  status=0
  KELVO_HOSTILE_DIR="$dir" KELVO="$kelvo" unshare --mount --propagation private "$0" || status=$?
  rmdir "$dir"
  if [ -x build/tests/terminal_test ] && [ -z "${KELVO:-}" ]; then
    build/tests/terminal_test --gtest_brief=1 \
      --gtest_filter='*BlockedOutput*:*APager*:*EndingSignals*:*Sigstop*' || status=1
  fi
  exit $status
fi

# ---- inside the namespace
w=$KELVO_HOSTILE_DIR
mount -t tmpfs -o mode=0755 kelvo-hostile "$w"
failures=0
check() {
  local name=$1
  shift
  if "$@"; then
    echo "ok   $name"
  else
    echo "FAIL $name"
    failures=$((failures + 1))
  fi
}
plot() { "$kelvo" --plot "$@" -b 10 -n -170; }
# Nothing in the directory but the names given.
only() {
  local d=$1
  shift
  [ "$(cd "$d" && ls -A | sort | tr '\n' ' ')" = "$(printf '%s\n' "$@" | sort | tr '\n' ' ')" ]
}

# ---- special files are written in place (a chart's name ends in .svg)
mknod "$w/null.svg" c 1 3 && chmod 666 "$w/null.svg"
check "a null device stays a device" bash -c "'$kelvo' --plot '$w/null.svg' -b 10 && [ -c '$w/null.svg' ]"
mkfifo "$w/fifo.svg"
ln -s fifo.svg "$w/to-fifo.svg"
for target in fifo.svg to-fifo.svg; do
  timeout 10 cat "$w/fifo.svg" >"$w/got" &  # bounded, should the FIFO be replaced
  reader=$!
  plot "$w/$target" || true
  wait $reader || true
  check "a FIFO's reader gets the chart through $target" bash -c "[ -p '$w/fifo.svg' ] && grep -q '</svg>' '$w/got'"
done
ln -s /proc/self/fd/1 "$w/stdout.svg"
check "a link to standard output writes into the pipe" \
  bash -c "[ \"\$('$kelvo' --plot '$w/stdout.svg' -b 10 | grep -c '</svg>')\" = 1 ] && [ -L '$w/stdout.svg' ]"
python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$w/socket.svg"
check "a socket is refused with its cause" bash -c \
  "! '$kelvo' --plot '$w/socket.svg' -b 10 2>'$w/err' && [ -S '$w/socket.svg' ] &&
   [ \"\$(cat '$w/err')\" = 'kelvo: $w/socket.svg: cannot open it for writing: No such device or address' ]"
rm -f "$w/null.svg" "$w/fifo.svg" "$w/to-fifo.svg" "$w/stdout.svg" "$w/socket.svg" "$w/got" "$w/err"

# ---- links, owners, rights
mkdir "$w/real"
echo old >"$w/real/chart.svg"
ln -s real/chart.svg "$w/link.svg"
ln "$w/real/chart.svg" "$w/hard"
plot "$w/link.svg"
check "a symbolic link is followed and stays" bash -c "[ -L '$w/link.svg' ] && grep -q '</svg>' '$w/real/chart.svg'"
check "nothing is left beside the link's target" only "$w/real" chart.svg
check "a hard link keeps the old text" bash -c "[ \"\$(cat '$w/hard')\" = old ]"
rm -rf "$w/real" "$w/link.svg" "$w/hard"

echo old >"$w/theirs.svg"
chown "$user:$user" "$w/theirs.svg"
chmod 6755 "$w/theirs.svg"
plot "$w/theirs.svg"
check "root keeps the user's ownership and drops set-uid/set-gid" \
  bash -c "[ \"\$(stat -c '%U %a' '$w/theirs.svg')\" = '$user 755' ]"
mkdir -m 0777 "$w/shared"
echo "root's" >"$w/shared/roots.svg"
chmod 644 "$w/shared/roots.svg"
check "a user may not replace root's read-only chart" bash -c \
  "! runuser -u '$user' -- '$kelvo' --plot '$w/shared/roots.svg' -b 10 2>'$w/err' &&
   [ \"\$(cat '$w/shared/roots.svg')\" = \"root's\" ] &&
   grep -q 'cannot open it for writing: Permission denied' '$w/err'"
check "and leaves nothing there" only "$w/shared" roots.svg
rm -rf "$w/theirs.svg" "$w/shared" "$w/err"

# ---- a death during the write leaves the old chart and nothing beside it
# The chart exists in every run here, so the first openat is the look at the
# target and the second the unnamed temporary's: that one refused, the named
# route follows. strace injects only into the calls it traces; the trace
# shows which temporary the run took (O_TMPFILE, or O_EXCL for a named one).
took() { grep -q "$([ "$1" = named ] && echo O_EXCL || echo O_TMPFILE)" "$w/trace"; }
mkdir "$w/kill"
for route in unnamed named; do
  inject=()
  [ $route = named ] && inject=(-e inject=openat:error=EOPNOTSUPP:when=2)
  signals="INT TERM HUP QUIT"
  [ $route = unnamed ] && signals="$signals KILL"
  for signal in $signals; do
    echo old >"$w/kill/chart.svg"
    strace -f -o "$w/trace" -e trace=openat,write "${inject[@]}" -e "inject=write:signal=$signal:when=1" \
      "$kelvo" --plot "$w/kill/chart.svg" -b 10 >/dev/null 2>&1 || true
    check "SIG$signal in the write ($route temporary) leaves the old chart only" \
      bash -c "[ \"\$(cat '$w/kill/chart.svg')\" = old ] && [ \"\$(ls -A '$w/kill')\" = chart.svg ]"
    check "and the run took the $route temporary" took $route
  done
done
# A file size limit fails the write (SIGXFSZ, at its default here, is ignored
# by the program): status 1 and the chart's line, the old chart only.
for route in unnamed named; do
  inject=()
  [ $route = named ] && inject=(-e inject=openat:error=EOPNOTSUPP:when=2)
  echo old >"$w/kill/chart.svg"
  limited=0
  (trap - XFSZ && ulimit -f 20 && exec strace -f -o "$w/trace" -e trace=openat "${inject[@]}" \
    "$kelvo" --plot "$w/kill/chart.svg" -b 10) 2>"$w/err" || limited=$?
  check "a file size limit fails the chart's write with status 1 and its line ($route temporary)" \
    bash -c "[ $limited = 1 ] && [ \"\$(cat '$w/err')\" = 'kelvo: $w/kill/chart.svg: cannot write it: File too large' ]"
  check "and leaves the old chart only ($route temporary)" \
    bash -c "[ \"\$(cat '$w/kill/chart.svg')\" = old ] && [ \"\$(ls -A '$w/kill')\" = chart.svg ]"
  check "and the run took the $route temporary" took $route
done
rm -f "$w/err"

# ---- the text reaches the disk before its name does
for route in unnamed named; do
  inject=()
  [ $route = named ] && inject=(-e inject=openat:error=EOPNOTSUPP:when=2)
  strace -f -o "$w/trace" -e trace=openat,fsync,fdatasync,linkat,rename,renameat,renameat2 "${inject[@]}" \
    "$kelvo" --plot "$w/kill/chart.svg" -b 10
  check "fsync before the name ($route temporary)" \
    bash -c "grep -m1 -E 'fsync|fdatasync|linkat|rename' '$w/trace' | grep -q fsync && grep -q '</svg>' '$w/kill/chart.svg'"
  check "and the run took the $route temporary" took $route
done
rm -rf "$w/kill" "$w/trace"

# ---- no /dev/null: a chroot that holds nothing but the program
mkdir "$w/root"
cp "$kelvo" "$w/root/kelvo"
check "a closed input without /dev/null is an end of input, not a hang" bash -c \
  "timeout 10 chroot '$w/root' /kelvo <&- >/dev/null 2>'$w/err'; [ \$? = 1 ] &&
   grep -q 'input ended before an answer' '$w/err'"
check "a closed output without /dev/null fails the run" bash -c \
  "printf '100\n10\n-170\n' | timeout 10 chroot '$w/root' /kelvo >&- 2>'$w/err'; [ \$? = 1 ] &&
   grep -q 'cannot write the output' '$w/err'"
rm -rf "$w/root" "$w/err"

# ---- few descriptors
check "the dialogue runs with only the standard descriptors allowed" bash -c \
  "printf '100\n10\n-170\n' | (ulimit -n 3 && exec '$kelvo') | grep -q 'FIELD STRENGTH'"
check "a chart that cannot get a descriptor fails with the cause" bash -c \
  "! (ulimit -n 3 && exec '$kelvo' --plot '$w/chart.svg' -b 10) 2>'$w/err' &&
   grep -q 'Too many open files' '$w/err' && [ ! -e '$w/chart.svg' ]"
rm -f "$w/err"

umount "$w"
echo "hostile: $failures failed"
[ $failures = 0 ]
