#!/usr/bin/env bash
# Builds static MinGW-w64 libraries of TinyXML and libjpeg-turbo, Little CMS (colour profiles) and
# libwebp from Debian's source packages, for x86_64 and i686, into DEPS/<arch>/{include,lib}. Each
# arch is marked done by DEPS/<arch>/.done; the libraries added later by their own marks
# (.done-lcms2, .done-webp), so an existing build only gains what it lacks.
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

for arch in x86_64 i686; do
  out="$deps/$arch"
  cc=$arch-w64-mingw32-gcc-posix
  proc=$arch; [ "$arch" = i686 ] && proc=x86
  # Little CMS: plain C sources, compiled as they are.
  if [ ! -f "$out/.done-lcms2" ]; then
    rm -rf "$src/build-$arch/lcms2"
    mkdir -p "$src/build-$arch/lcms2"
    (cd "$src/build-$arch/lcms2"
     for f in "$src"/lcms2/src/*.c; do $cc -O2 -I"$src/lcms2/include" -c "$f" -o "$(basename "$f" .c).o"; done
     $arch-w64-mingw32-ar rcs "$out/lib/liblcms2.a" ./*.o)
    cp "$src/lcms2/include/lcms2.h" "$src/lcms2/include/lcms2_plugin.h" "$out/include/"
    touch "$out/.done-lcms2"
  fi
  # libwebp: the decoder and encoder libraries only, no tools.
  if [ ! -f "$out/.done-webp" ]; then
    rm -rf "$src/build-$arch/webp"
    cmake -S "$src/libwebp" -B "$src/build-$arch/webp" -G Ninja \
      -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR=$proc \
      -DCMAKE_C_COMPILER=$cc -DCMAKE_RC_COMPILER=$arch-w64-mingw32-windres -DCMAKE_BUILD_TYPE=Release \
      -DBUILD_SHARED_LIBS=OFF -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF \
      -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF -DWEBP_BUILD_WEBPINFO=OFF \
      -DWEBP_BUILD_WEBPMUX=OFF -DWEBP_BUILD_EXTRAS=OFF -DWEBP_USE_THREAD=OFF \
      -DCMAKE_INSTALL_PREFIX="$out" >/dev/null 2>&1
    cmake --build "$src/build-$arch/webp" --target install >/dev/null
    touch "$out/.done-webp"
  fi
done
