#!/usr/bin/env bash
# Builds TinyXML from Debian's source package with the fuzz build's flags (clang, libFuzzer's
# coverage, ASan + UBSan) into OUT/{include,lib}, so the fuzz targets get feedback from inside the
# parser. The sources come from DEPS/src (fetched there if missing). Marked done by OUT/.done.
set -euo pipefail
deps=${1:?usage: build-fuzz-deps.sh DEPS OUT}
out=${2:?usage: build-fuzz-deps.sh DEPS OUT}
[ -f "$out/.done" ] && exit 0
here=$(cd "$(dirname "$0")" && pwd)
[ -d "$deps/src/tinyxml" ] || "$here/fetch-dep-sources.sh" "$deps"
src="$deps/src/tinyxml"
rm -rf "$out"
mkdir -p "$out/include" "$out/lib" "$out/obj"
# The same flags as the fuzz preset's CMAKE_CXX_FLAGS plus RelWithDebInfo's optimisation.
flags=(-O2 -g -fsanitize=fuzzer-no-link,address,undefined -DTIXML_USE_STL)
for f in tinyxml tinystr tinyxmlerror tinyxmlparser; do
  clang++ "${flags[@]}" -c "$src/$f.cpp" -o "$out/obj/$f.o"
done
ar rcs "$out/lib/libtinyxml.a" "$out"/obj/*.o
{ echo '#ifndef TIXML_USE_STL'; echo '#define TIXML_USE_STL'; echo '#endif'; cat "$src/tinyxml.h"; } > "$out/include/tinyxml.h"
cp "$src/tinystr.h" "$out/include/"
touch "$out/.done"
