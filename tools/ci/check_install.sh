#!/usr/bin/env bash
# Installs a build tree into a temporary prefix, moves the installed tree
# elsewhere (it must not depend on where it was put), and builds and runs
# examples/ against it alone: once through find_package(kelvo), once through
# pkg-config. The example is copied out of the source tree, KELVO_DATA_DIR
# is unset, and no installed text file, compile line or library path may
# name the source or build tree.
#
#   bash tools/ci/check_install.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
SOURCE=$(pwd -P)
BUILD=$(cd "${1:-build}" && pwd -P)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
unset KELVO_DATA_DIR
fail() { echo "check_install: $*" >&2; exit 1; }

cmake --install "$BUILD" --prefix "$WORK/staged" >/dev/null
mv "$WORK/staged" "$WORK/prefix"
PREFIX=$WORK/prefix
for f in include/kelvo/kelvo.hpp include/kelvo/kelvo.h share/kelvo/res/charsetalias.properties lib/pkgconfig/kelvo.pc \
         lib/cmake/kelvo/kelvoConfig.cmake lib/cmake/kelvo/kelvoConfigVersion.cmake bin/kelvo-conv; do
  [ -e "$PREFIX/$f" ] || fail "not installed: $f"
done
for lib in kelvo-cpp kelvo corvo; do
  [ -e "$PREFIX/lib/lib$lib.so" ] || fail "not installed: lib$lib.so"
  soname=$(objdump -p "$PREFIX/lib/lib$lib.so" | awk '/SONAME/ {print $2}')
  [ "$soname" = "lib$lib.so.1" ] || fail "lib$lib.so has SONAME '$soname'"
done
if grep -rIl -e "$SOURCE" -e "$BUILD" -e "$WORK/staged" "$PREFIX"; then fail "installed files name the source, build or staging tree"; fi
for binary in "$PREFIX"/lib/*.so.* "$PREFIX/bin/kelvo-conv"; do
  if objdump -p "$binary" | grep -E 'R(UN)?PATH' | grep -v '\$ORIGIN'; then fail "$binary has an absolute run path"; fi
done

cp -r examples "$WORK/examples"
[ "$(printf 'caf\xe9' | "$PREFIX/bin/kelvo-conv" -f latin1 -t utf-8)" = "$(printf 'caf\xc3\xa9')" ] ||
  fail "the installed kelvo-conv does not convert"
sample() { printf 'Gr\xfc\xdfe \x80 caf\xe9\n'; }
expected=$(printf 'Gr\xc3\xbc\xc3\x9fe \xe2\x82\xac caf\xc3\xa9')
check_run() {
  local program=$1
  [ "$(sample | "$program" windows-1252 UTF-8)" = "$expected" ] || fail "$program: wrong output"
  [ "$(printf 'a\xe2\x82\xac\xc3\xa9' | "$program" utf-8 cp1252 | od -An -tx1 | tr -d ' \n')" = "6180e9" ] ||
    fail "$program: wrong output into windows-1252"
  [ "$(printf '\xff' | "$program" utf-8 us-ascii)" = "?" ] || fail "$program: no replacement"
  if ldd "$program" | grep -e "$SOURCE" -e "$BUILD"; then fail "$program loads libraries from the build tree"; fi
}

# find_package(kelvo)
cmake -S "$WORK/examples" -B "$WORK/by-cmake" -G Ninja -DCMAKE_PREFIX_PATH="$PREFIX" \
      -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
cmake --build "$WORK/by-cmake" >/dev/null
if grep -e "$SOURCE" -e "$BUILD" "$WORK/by-cmake/compile_commands.json"; then fail "the example's compile line names the source or build tree"; fi
check_run "$WORK/by-cmake/transcode"
check_run "$WORK/by-cmake/iconv_transcode"

# pkg-config
export PKG_CONFIG_PATH=$PREFIX/lib/pkgconfig
flags=$(pkg-config --cflags --libs kelvo)
case "$flags" in *"$SOURCE"*|*"$BUILD"*) fail "pkg-config names the source or build tree: $flags" ;; esac
# shellcheck disable=SC2086
c++ "$WORK/examples/transcode.cpp" -o "$WORK/transcode-pc" $flags -Wl,-rpath,"$(pkg-config --variable=libdir kelvo)"
check_run "$WORK/transcode-pc"
# The C example as C, with the header folder alone (the C++ flags stay out).
# shellcheck disable=SC2046
cc -std=c99 -Wall -Wextra -Werror "$WORK/examples/iconv_transcode.c" -o "$WORK/iconv-transcode-pc" \
   $(pkg-config --cflags-only-I kelvo) $(pkg-config --libs kelvo) -Wl,-rpath,"$(pkg-config --variable=libdir kelvo)"
check_run "$WORK/iconv-transcode-pc"

# The installed data is what the installed library reads: without it the
# example cannot start.
mv "$PREFIX/share/kelvo" "$PREFIX/share/kelvo-moved"
if sample | "$WORK/transcode-pc" windows-1252 UTF-8 >/dev/null 2>&1; then
  fail "the example ran without the installed data directory"
fi
echo "check_install: the installed tree builds and runs the example (find_package and pkg-config)"
