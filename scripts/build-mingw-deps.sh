#!/usr/bin/env bash
# Builds static MinGW-w64 libraries of TinyXML and libjpeg-turbo from Debian's source packages,
# for x86_64 and i686, into DEPS/<arch>/{include,lib}. Each arch is marked done by DEPS/<arch>/.done.
set -euo pipefail
deps=${1:?usage: build-mingw-deps.sh DEPS}
src="$deps/src"
"$(dirname "$0")/fetch-dep-sources.sh" "$deps"

for arch in x86_64 i686; do
  out="$deps/$arch"
  [ -f "$out/.done" ] && continue
  rm -rf "$out" "$src/build-$arch"
  mkdir -p "$out/include" "$out/lib" "$src/build-$arch/tinyxml"
  cxx=$arch-w64-mingw32-g++-posix
  # TinyXML: four sources, always with the STL interface (as Debian's native library).
  (cd "$src/build-$arch/tinyxml"
   for f in tinyxml tinystr tinyxmlerror tinyxmlparser; do
     $cxx -O2 -DTIXML_USE_STL -c "$src/tinyxml/$f.cpp" -o $f.o
   done
   $arch-w64-mingw32-ar rcs "$out/lib/libtinyxml.a" ./*.o)
  { echo '#ifndef TIXML_USE_STL'; echo '#define TIXML_USE_STL'; echo '#endif'; cat "$src/tinyxml/tinyxml.h"; } > "$out/include/tinyxml.h"
  cp "$src/tinyxml/tinystr.h" "$out/include/"
  # libjpeg-turbo with its SIMD code (nasm).
  proc=$arch; [ "$arch" = i686 ] && proc=x86
  cmake -S "$src/libjpeg-turbo" -B "$src/build-$arch/jpeg" -G Ninja \
    -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR=$proc \
    -DCMAKE_C_COMPILER=$arch-w64-mingw32-gcc-posix -DCMAKE_RC_COMPILER=$arch-w64-mingw32-windres \
    -DCMAKE_ASM_NASM_COMPILER=nasm -DCMAKE_BUILD_TYPE=Release \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=ON \
    -DCMAKE_INSTALL_PREFIX="$out" >/dev/null 2>&1
  cmake --build "$src/build-$arch/jpeg" --target install >/dev/null
  touch "$out/.done"
done
