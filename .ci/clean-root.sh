#!/usr/bin/env bash
# What a new user does, on the least Debian 12 there is: a minbase root from
# the mirror this machine's apt uses, the README's install line run in it as
# root, then as an ordinary user in a clone of this tree's HEAD the README's
# test command and the worked example. The commands are read from README.md
# itself, so the README cannot ask for less than its own commands need.
# Everything runs in a private mount namespace and the root is removed at
# the end; nothing stays mounted. Needs root.
# CMAKE_BUILD_PARALLEL_LEVEL and CTEST_PARALLEL_LEVEL (default: every core)
# reach the build and the tests in the root.
set -euo pipefail
script=$(realpath "$0")
cd "$(dirname "$script")/.."

fail() {
  echo "clean-root: FAILED: $*" >&2
  exit 1
}

# ---- inside the namespace: every step, so debootstrap's own mounts stay here too
if [ "${1-}" = --inside ]; then
  root=$2 log=$3 tree=$PWD
  kept=${log%.log}.failed.log
  user=kelvo
  home=/home/$user

  # Prints the last lines of the step's output, then the one line that says
  # what failed. A step that fetches from the mirror and failed to fetch
  # exits 75, for the host side to start again in a new root.
  step() {
    local fetches=no
    [ "$1" = --fetches ] && { fetches=yes; shift; }
    local what=$1 start=$SECONDS
    shift
    if ! "$@" >"$log" 2>&1; then
      tail -n 40 "$log" >&2
      cp "$log" "$kept"
      if [ $fetches = yes ] &&
         grep -qE "Failed getting release|Couldn't download|Failed to fetch|Temporary failure resolving|Could not connect|Connection timed out" "$log"; then
        echo "clean-root: $what: a download from the mirror failed (the whole output is in $kept)" >&2
        exit 75
      fi
      fail "$what (after $((SECONDS - start)) s; the whole output is in $kept)"
    fi
    echo "clean-root: $what: $((SECONDS - start)) s"
  }
  in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin "$@"; }
  as_user() {
    chroot --userspec="$uid:$gid" --groups="$gid" "$root" /usr/bin/env -i \
      HOME="$home" USER="$user" LOGNAME="$user" SHELL=/bin/sh PATH=/usr/local/bin:/usr/bin:/bin \
      CMAKE_BUILD_PARALLEL_LEVEL="$jobs" CTEST_PARALLEL_LEVEL="$tests" CTEST_OUTPUT_ON_FAILURE=1 \
      /bin/sh -c "cd $home/kelvo && $1"
  }

  step --fetches "debootstrap --variant=minbase bookworm from $KELVO_MIRROR" \
    debootstrap --variant=minbase $KELVO_DEBOOTSTRAP_INCLUDE bookworm "$root" "$KELVO_MIRROR"
  printf '%s\n' "$KELVO_SOURCES" >"$root/etc/apt/sources.list"
  cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true

  # The devices a user's shell has, and no more: a /dev of its own with a
  # pseudo-terminal instance of its own for the terminal tests.
  mount -t proc proc "$root/proc"
  mount -t sysfs -o ro sysfs "$root/sys"
  mount -t tmpfs -o mode=0755,nosuid dev "$root/dev"
  for node in null:1:3 zero:1:5 full:1:7 random:1:8 urandom:1:9 tty:5:0; do
    IFS=: read -r name major minor <<<"$node"
    mknod -m 0666 "$root/dev/$name" c "$major" "$minor"
  done
  mkdir "$root/dev/pts" "$root/dev/shm"
  mount -t devpts -o newinstance,ptmxmode=0666,mode=0620,gid=5 devpts "$root/dev/pts"
  mount -t tmpfs -o mode=1777,nosuid,nodev shm "$root/dev/shm"
  ln -s pts/ptmx "$root/dev/ptmx"
  ln -s /proc/self/fd "$root/dev/fd"
  ln -s /proc/self/fd/0 "$root/dev/stdin"
  ln -s /proc/self/fd/1 "$root/dev/stdout"
  ln -s /proc/self/fd/2 "$root/dev/stderr"

  step --fetches "apt-get update in the root" in_root apt-get update
  step --fetches "the README's install line (apt-get install -y ${KELVO_PACKAGES})" \
    in_root DEBIAN_FRONTEND=noninteractive apt-get install -y $KELVO_PACKAGES

  # adduser's own default on Debian 12 is a home only its owner may enter.
  in_root useradd --create-home --shell /bin/sh "$user"
  chmod 0700 "$root$home"
  uid=$(in_root id -u "$user") gid=$(in_root id -g "$user")
  # The host's git makes the clone, so the root holds only what the README installs.
  git clone -q --no-hardlinks --no-checkout "$tree" "$root$home/kelvo"
  git -C "$root$home/kelvo" checkout -q --detach "$KELVO_COMMIT"
  chown -R "$uid:$gid" "$root$home/kelvo"

  jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)} tests=${CTEST_PARALLEL_LEVEL:-$(nproc)}
  step "the README's test command ($KELVO_TEST_COMMAND) as $user in a clone of $KELVO_COMMIT" \
    as_user "$KELVO_TEST_COMMAND"
  # A skip is as worth seeing as a failure: the tests that did not run, and why.
  sed -n -e '/tests passed/p' -e '/did not run:/,/^$/p' "$log"
  printf '100\n10\n-170\n' >"$root/tmp/worked_example.in"
  as_user "build/kelvo </tmp/worked_example.in" >"$log" 2>&1 ||
    fail "build/kelvo with the worked example exited $? in the root"
  cmp -s "$log" tests/fixtures/worked_example.out ||
    fail "build/kelvo with the worked example does not print tests/fixtures/worked_example.out: $(diff tests/fixtures/worked_example.out "$log" | head -n 3 | tr '\n' ' ')"
  echo "clean-root: build/kelvo prints the worked example"
  exit 0
fi

# ---- on the host
[ "$(id -u)" = 0 ] || fail "needs root (debootstrap, chroot, a mount namespace)"
command -v debootstrap >/dev/null || .ci/install clean-root

# The README's Install section: its install line and its test command.
install_section=$(awk '/^## /{inside = ($0 == "## Install")} inside' README.md)
install_line=$(grep -m1 '^sudo apt-get install ' <<<"$install_section") ||
  fail "README.md's Install section has no 'sudo apt-get install' line"
[[ $install_line =~ ^sudo\ apt-get\ install(\ [a-z0-9][a-z0-9+.-]*)+$ ]] ||
  fail "README.md's install line is not 'sudo apt-get install' and package names: $install_line"
packages=${install_line#sudo apt-get install }
test_command=$(grep -m1 '^cmake --workflow ' <<<"$install_section" | sed 's/[[:space:]]*#.*//') ||
  fail "README.md's Install section has no 'cmake --workflow' line"
[[ $test_command =~ ^cmake\ --workflow\ --preset\ [a-z]+$ ]] ||
  fail "README.md's test command is not 'cmake --workflow --preset NAME': $test_command"
# CI's own default install must be the line a user is given, or CI passes on
# what the user never gets.
default_section=$(awk '{ sub(/#.*/, ""); gsub(/[[:space:]]/, "") } /^\[/ { inside = ($0 == "[default]"); next }
                       inside && NF' .ci/packages | paste -sd' ')
[ "$default_section" = "$packages" ] ||
  fail "[default] in .ci/packages ($default_section) is not the README's install line ($packages)"

# The host's enabled deb sources, as "URI SUITE COMPONENT...", from both the
# one-line and the deb822 files.
host_sources() {
  local files=()
  [ -f /etc/apt/sources.list ] && files+=(/etc/apt/sources.list)
  for f in /etc/apt/sources.list.d/*.list; do [ -f "$f" ] && files+=("$f"); done
  [ ${#files[@]} -eq 0 ] ||
    sed -e 's/#.*//' -e 's/\[[^]]*\]//' "${files[@]}" | awk '$1 == "deb" && NF >= 3 { $1 = ""; print substr($0, 2) }'
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk '
      function flush(   u, s, nu, ns, i, j, uris, suites) {
        if (types ~ /(^| )deb( |$)/ && tolower(enabled) != "no") {
          nu = split(uri, uris, " "); ns = split(suite, suites, " ")
          for (i = 1; i <= nu; i++) for (j = 1; j <= ns; j++) print uris[i], suites[j], comps
        }
        types = uri = suite = comps = ""; enabled = "yes"
      }
      BEGIN { enabled = "yes" }
      /^[[:space:]]*#/ { next }
      /^[[:space:]]*$/ { flush(); next }
      /^[^[:space:]]/ {
        field = tolower($1); sub(/:$/, "", field); $1 = ""; value = substr($0, 2)
        if (field == "types") types = value
        else if (field == "uris") uri = value
        else if (field == "suites") suite = value
        else if (field == "components") comps = value
        else if (field == "enabled") enabled = value
      }
      END { flush() }' "$f"
  done
}
sources=$(host_sources | awk '$2 ~ /^bookworm($|-updates$|-security$|\/updates$)/ && $1 ~ /^(https?|ftp|file):/' | sort -u)
mirror=$(awk '$2 == "bookworm" { print $1; exit }' <<<"$sources")
[ -n "$mirror" ] || fail "no 'bookworm' suite among apt's sources on this machine to take the mirror from"
include=
[[ $sources == *https:* ]] && include=--include=ca-certificates

root=$(mktemp -d /var/tmp/kelvo-clean-root.XXXXXX)
log=$(mktemp /var/tmp/kelvo-clean-root.XXXXXX.log)
remove_root() {
  # The mounts lived in the namespace, which has ended; refuse to delete
  # through one that did not.
  if grep -qF " $root" /proc/self/mountinfo; then
    echo "clean-root: $root still has mounts; left in place" >&2
    return 1
  fi
  rm -rf --one-file-system "$root"
}
trap 'remove_root; rm -f "$log"' EXIT

echo "clean-root: install line: $install_line"
echo "clean-root: test command: $test_command"
start=$SECONDS
for attempt in 1 2; do
  if [ $attempt = 2 ]; then
    echo "clean-root: once more, in a new root"
    remove_root || exit 1
    sleep 10
  fi
  # The user's commands need a / that everyone may enter.
  mkdir -p -m 0755 "$root" && chmod 0755 "$root"
  status=0
  KELVO_MIRROR=$mirror KELVO_SOURCES="$(sed 's/^/deb /' <<<"$sources")" KELVO_DEBOOTSTRAP_INCLUDE=$include \
    KELVO_PACKAGES=$packages KELVO_TEST_COMMAND=$test_command KELVO_COMMIT=$(git rev-parse HEAD) \
    unshare --mount --propagation private "$script" --inside "$root" "$log" || status=$?
  [ $status = 75 ] || break
done
[ $status = 0 ] || { [ $status = 75 ] && fail "downloads from $mirror failed twice"; exit $status; }
echo "clean-root: passed in $((SECONDS - start)) s"
