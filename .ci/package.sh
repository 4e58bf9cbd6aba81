#!/usr/bin/env bash
# CI: the Debian packages. A Release tree of its own, `cpack -G DEB`, the
# packages' metadata and file lists, lintian (any error or warning fails),
# then install, run, read the man page and remove on this machine (needs
# root). The install tree alone is checked by ctest (install_tree). The
# Python module is built too ([package] names what it needs), for
# python3-kelvo.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
build=$source_dir/build-package

.ci/install package

version=$(sed -n 's/^project(kelvo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
revision=1   # KELVO_PACKAGE_RELEASE's default
architecture=$(dpkg --print-architecture)
deb=kelvo_${version}-${revision}_${architecture}.deb
major=${version%%.*}
library=libkelvo${major}
library_deb=${library}_${version}-${revision}_${architecture}.deb
dev_deb=libkelvo-dev_${version}-${revision}_${architecture}.deb
python_deb=python3-kelvo_${version}-${revision}_${architecture}.deb
python=/usr/bin/python3
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)

fail() { echo "package.sh: $*" >&2; exit 1; }

# As .ci/run: every core unless the caller set the parallel level.
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"

rm -rf "$build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DKELVO_PYTHON=ON \
  -DKELVO_PYTHON_EXECUTABLE="$python" >/dev/null
cmake --build "$build"
# cpack says nothing but where the package went.
cpack_log=$(cd "$build" && cpack -G DEB)
cpack_notes=$(grep -v -e '^CPack: ' <<<"$cpack_log" || true)
[ -z "$cpack_notes" ] || fail "cpack reports: $cpack_notes"
for made in "$deb" "$library_deb" "$dev_deb" "$python_deb"; do
  [ -f "$build/$made" ] || fail "cpack made no $made: $(ls "$build"/*.deb 2>/dev/null)"
done

# Metadata.
field() { dpkg-deb -f "$build/$deb" "$1"; }
[ "$(field Package)" = kelvo ] || fail "Package is $(field Package)"
[ "$(field Version)" = "$version-$revision" ] || fail "Version is $(field Version), not $version-$revision"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ "$(field Section)" = hamradio ] || fail "Section is $(field Section)"
[ "$(field Architecture)" = "$architecture" ] || fail "Architecture is $(field Architecture)"
grep -q 'radio noise' <<<"$(field Description)" || fail "Description: $(field Description)"
# shlibdeps: the C and C++ libraries for a dynamic program, nothing for a static one.
depends=$(field Depends)
# (Here-strings, not pipes into grep -q: pipefail would see a SIGPIPE.)
if grep -q '(NEEDED)' <<<"$(readelf -d "$build/kelvo")"; then
  grep -q 'libc6' <<<"$depends" || fail "a dynamic program without libc6 in Depends: '$depends'"
else
  [ -z "$depends" ] || fail "a static program with Depends: '$depends'"
fi
dpkg-deb -I "$build/$deb"

# File list.
expected='./usr/bin/kelvo
./usr/share/bash-completion/completions/kelvo
./usr/share/doc/kelvo/README.md
./usr/share/doc/kelvo/changelog.Debian.gz
./usr/share/doc/kelvo/changelog.gz
./usr/share/doc/kelvo/copyright
./usr/share/man/man1/kelvo.1.gz'
# The static program carries lintian's note that it is no shared library.
if [ -z "$depends" ]; then
  expected=$(LC_ALL=C sort <<<"$expected
./usr/share/lintian/overrides/kelvo")
fi
actual=$(dpkg-deb -c "$build/$deb" | awk '$1 !~ /^d/ {print $6}' | LC_ALL=C sort)
[ "$actual" = "$expected" ] || fail "package files differ:
$(diff <(echo "$expected") <(echo "$actual"))"
dpkg-deb -c "$build/$deb" | awk '$6 == "./usr/bin/kelvo" && $1 !~ /^-rwxr-xr-x/ {exit 1}' ||
  fail "usr/bin/kelvo is not mode 755"

# The library as Debian splits one: the runtime package under the soname's
# name, with the ldconfig trigger, and the -dev package that needs exactly it.
files() { dpkg-deb -c "$build/$1" | awk '$1 !~ /^d/ {print $6}' | LC_ALL=C sort; }
expected_library="./usr/lib/$multiarch/libkelvo.so.$major
./usr/lib/$multiarch/libkelvo.so.$version
./usr/share/doc/$library/changelog.Debian.gz
./usr/share/doc/$library/copyright
./usr/share/lintian/overrides/$library"
[ "$(files "$library_deb")" = "$expected_library" ] || fail "$library_deb's files differ:
$(diff <(echo "$expected_library") <(files "$library_deb"))"
expected_dev="./usr/include/kelvo/kelvo.h
./usr/lib/$multiarch/cmake/kelvo/kelvo-config-version.cmake
./usr/lib/$multiarch/cmake/kelvo/kelvo-config.cmake
./usr/lib/$multiarch/cmake/kelvo/kelvo-targets-release.cmake
./usr/lib/$multiarch/cmake/kelvo/kelvo-targets.cmake
./usr/lib/$multiarch/libkelvo.a
./usr/lib/$multiarch/libkelvo.so
./usr/lib/$multiarch/pkgconfig/kelvo.pc
./usr/share/doc/libkelvo-dev/changelog.Debian.gz
./usr/share/doc/libkelvo-dev/copyright"
[ "$(files "$dev_deb")" = "$expected_dev" ] || fail "$dev_deb's files differ:
$(diff <(echo "$expected_dev") <(files "$dev_deb"))"
[ "$(dpkg-deb -f "$build/$library_deb" Section)" = libs ] || fail "$library_deb's Section"
grep -q libc6 <<<"$(dpkg-deb -f "$build/$library_deb" Depends)" || fail "$library_deb depends on no libc6"
[ "$(dpkg-deb -f "$build/$dev_deb" Depends)" = "$library (= $version-$revision)" ] ||
  fail "$dev_deb's Depends: $(dpkg-deb -f "$build/$dev_deb" Depends)"
grep -qx 'activate-noawait ldconfig' <<<"$(dpkg-deb -I "$build/$library_deb" triggers)" ||
  fail "$library_deb has no ldconfig trigger"
grep -q "^libkelvo $major $library " <<<"$(dpkg-deb -I "$build/$library_deb" shlibs)" ||
  fail "$library_deb's shlibs: $(dpkg-deb -I "$build/$library_deb" shlibs)"

# The module as Debian packages an extension: under the name Debian's python3
# imports it by, in its dist-packages, depending on that Python's minor
# version, on the numpy ABI and C API it was built against (as dh_python3 and
# dh_numpy3 would write them) and on what dpkg-shlibdeps finds in it.
suffix=$("$python" -c 'import importlib.machinery as m; print(m.EXTENSION_SUFFIXES[0])')
module=/usr/lib/python3/dist-packages/kelvo$suffix
expected_python=".$module
./usr/share/doc/python3-kelvo/changelog.Debian.gz
./usr/share/doc/python3-kelvo/copyright"
[ "$(files "$python_deb")" = "$expected_python" ] || fail "$python_deb's files differ:
$(diff <(echo "$expected_python") <(files "$python_deb"))"
python_field() { dpkg-deb -f "$build/$python_deb" "$1"; }
[ "$(python_field Package)" = python3-kelvo ] || fail "$python_deb's Package is $(python_field Package)"
[ "$(python_field Version)" = "$version-$revision" ] || fail "$python_deb's Version is $(python_field Version)"
[ "$(python_field Section)" = python ] || fail "$python_deb's Section is $(python_field Section)"
[ "$(python_field Architecture)" = "$architecture" ] || fail "$python_deb's Architecture"
grep -q 'radio noise' <<<"$(python_field Description)" || fail "$python_deb's Description: $(python_field Description)"
read -r py_major py_minor < <("$python" -c 'import sys; print(*sys.version_info[:2])')
numpy_field() { sed -n "s/^$1 *//p" /usr/share/numpy3/versions; }
python_depends=$(python_field Depends)
wanted="python3 (>= $py_major.$py_minor~), python3 (<< $py_major.$((py_minor + 1))), "
wanted+="python3-numpy (>= $(numpy_field api-min-version)), python3-numpy-abi$(numpy_field abi), "
[[ $python_depends == "$wanted"* ]] || fail "$python_deb's Depends: '$python_depends', not '$wanted...'"
grep -q 'libc6' <<<"$python_depends" || fail "$python_deb depends on no libc6: '$python_depends'"
module_needs=$(readelf -d "$build/python/kelvo$suffix")
if grep -q "\[libkelvo\.so\.$major\]" <<<"$module_needs"; then
  grep -q "$library" <<<"$python_depends" || fail "the module links $library, which $python_deb does not depend on"
else
  ! grep -q "$library" <<<"$python_depends" || fail "the module links no $library, which $python_deb depends on"
fi

# Lintian, as a Debian maintainer reads it: every error and warning fails,
# save one that concerns only an upload to Debian's archive (a first upload
# there closes its "intent to package" bug; this package has none).
lintian --fail-on error,warning --suppress-tags initial-upload-closes-no-bugs \
  --display-level '>=warning' "$build/$deb" "$build/$library_deb" "$build/$dev_deb" "$build/$python_deb" ||
  fail "lintian finds faults in the packages"

# Install, run, read, remove.
if dpkg -s kelvo >/dev/null 2>&1; then fail "kelvo is already installed here"; fi
dpkg -i "$build/$deb"
trap 'dpkg -r kelvo >/dev/null 2>&1 || true' EXIT
version_text=$(/usr/bin/kelvo --version </dev/null) || fail "/usr/bin/kelvo --version failed"
grep -q "^kelvo $version\$" <<<"$(head -1 <<<"$version_text")" ||
  fail "--version says '$(head -1 <<<"$version_text")'"
printf '100\n10\n-170\n' | /usr/bin/kelvo > "$build/worked_example.out"
cmp "$build/worked_example.out" tests/fixtures/worked_example.out ||
  fail "the installed program does not print the worked example"
page=/usr/share/man/man1/kelvo.1.gz
warnings=$(man --warnings -l "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man -l $page warns: $warnings"
mandoc -Tlint -Wwarning "$page" || fail "mandoc -Tlint warns"
grep -q 'kelvo (1)' <<<"$(man -f kelvo)" || fail "whatis knows no kelvo (1): $(man -f kelvo 2>&1)"
# Where the bash-completion package loads it from on the first <Tab>.
bash -c 'source /usr/share/bash-completion/bash_completion && __load_completion kelvo &&
  complete -p kelvo' >/dev/null || fail "bash-completion does not load the installed completion"
# The library and its -dev package: the README's C example, built against
# them with pkg-config, prints the program's figures.
for name in "$library" libkelvo-dev python3-kelvo; do
  if grep -q '^Status: install ok installed' <<<"$(dpkg -s "$name" 2>/dev/null)"; then
    fail "$name is already installed here"
  fi
done
dpkg -i "$build/$library_deb" "$build/$dev_deb" "$build/$python_deb"
trap 'dpkg -P python3-kelvo libkelvo-dev "$library" >/dev/null 2>&1; dpkg -r kelvo >/dev/null 2>&1 || true' EXIT
python3 tests/library/readme_example.py README.md "Use from C" c > "$build/use_from_c.c"
# shellcheck disable=SC2046  # pkg-config's words are the compiler's
cc -std=c99 -Wall -Werror -o "$build/use_from_c" "$build/use_from_c.c" $(pkg-config --cflags --libs kelvo) ||
  fail "the README's C example does not build with pkg-config against the installed library"
"$build/use_from_c" > "$build/use_from_c.out" || fail "the C example against the installed library failed"
printf '30\n100\n400\n' | /usr/bin/kelvo --frequencies - -b 10 --receiver-nf 6 --environment rural > "$build/rural.csv"
python3 - "$build/use_from_c.out" "$build/rural.csv" <<'CHECK' || fail "the C example's figures are not the program's CSV"
import csv, re, sys
printed = [tuple(map(float, re.findall(r"Fa (\S+) dB, margin (\S+) dB", line)[0])) for line in open(sys.argv[1])]
rows = [(float(r["rural_noise_factor_db"]), float(r["rural_margin_db"])) for r in csv.DictReader(open(sys.argv[2]))]
sys.exit(printed != rows)
CHECK
# The installed module, from outside the source tree, gives the installed
# program's figure as the value its CSV's text reads back to.
(cd / && "$python" -c '
import csv, sys, kelvo
assert kelvo.__file__ == sys.argv[1], kelvo.__file__
margin = kelvo.figures([30, 100, 400], 10, receiver_nf=6, environment=["rural"])["rural_margin_db"]
csv_margin = [margin.dtype.type(r["rural_margin_db"]) for r in csv.DictReader(open(sys.argv[2]))]
sys.exit(list(margin) != csv_margin)
' "$module" "$build/rural.csv") || fail "the installed module's figures are not the installed program's CSV"
# Purged: the library's package has maintainer scripts, which dpkg -r would
# leave it listed by.
dpkg -P python3-kelvo libkelvo-dev "$library"
dpkg -r kelvo
trap - EXIT
if grep -q '^Status: install ok installed' <<<"$(dpkg -s kelvo 2>/dev/null)"; then
  fail "kelvo is still installed after dpkg -r"
fi
[ ! -e /usr/bin/kelvo ] || fail "/usr/bin/kelvo is left after dpkg -r"
[ ! -e "$module" ] || fail "$module is left after dpkg -P python3-kelvo"
echo "package.sh: $deb, $library_deb, $dev_deb and $python_deb built, checked, installed, run and removed"
