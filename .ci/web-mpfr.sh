#!/usr/bin/env bash
# GMP and MPFR built for WebAssembly, for the software 80-bit unit of the web
# build, from Debian's source packages (the upstream tarballs that
# `apt-get source --download-only` fetches). Installs into PREFIX (first
# argument); a PREFIX that already holds both libraries is kept as it is.
# This whole step goes once the integer unit needs neither library.
set -euo pipefail
prefix=$(realpath -m "$1")
if [ -e "$prefix/lib/libmpfr.a" ] && [ -e "$prefix/lib/libgmp.a" ]; then
  echo "web: GMP and MPFR for wasm: cached in $prefix"
  exit 0
fi

# apt-get source needs deb-src lines; the machine's own sources say which
# mirror and suite.
if ! apt-get source --download-only --print-uris gmp >/dev/null 2>&1; then
  cat > /etc/apt/sources.list.d/kelvo-web-src.sources <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  apt-get update -qq
fi

work="$prefix.work"
rm -rf "$work"
mkdir -p "$work"
cd "$work"
apt-get source --download-only gmp mpfr4 >/dev/null 2>&1 || apt-get source --download-only gmp mpfr4
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-4}

# GMP in plain C (no assembly for this machine), static only.
tar xf gmp_*.orig.tar.xz
gmp=$(echo gmp-*/)
# Debian's tarball leaves out the manual, whose folder configure still
# expects: an empty one stands in.
mkdir -p "$gmp/doc"
[ -e "$gmp/doc/Makefile.in" ] || printf 'all install clean distclean:\n\t@:\n' > "$gmp/doc/Makefile.in"
(cd "$gmp" &&
  emconfigure ./configure --host=none --prefix="$prefix" --disable-assembly \
    --disable-shared --enable-static CFLAGS="-O2" >configure.log 2>&1 &&
  emmake make -j"$jobs" >make.log 2>&1 && emmake make install >install.log 2>&1) ||
  { echo "web: building GMP for wasm failed; see $work/gmp-*/*.log" >&2; exit 1; }

tar xf mpfr4_*.orig.tar.xz
(cd mpfr-*/ &&
  emconfigure ./configure --host=none --prefix="$prefix" --with-gmp="$prefix" \
    --disable-shared --enable-static CFLAGS="-O2" >configure.log 2>&1 &&
  emmake make -j"$jobs" -C src >make.log 2>&1 && emmake make -C src install >install.log 2>&1 &&
  emmake make install-nodist_includeHEADERS install-includeHEADERS >>install.log 2>&1 || true) 
[ -e "$prefix/lib/libmpfr.a" ] && [ -e "$prefix/include/mpfr.h" ] ||
  { echo "web: building MPFR for wasm failed; see $work/mpfr-*/*.log" >&2; exit 1; }
cd /
rm -rf "$work"
echo "web: GMP and MPFR for wasm: built into $prefix"
