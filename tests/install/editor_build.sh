#!/usr/bin/env bash
# editor_build.sh BUILD SOURCE WORK: installs BUILD into WORK/prefix, builds the example host there against the
# package, converts a GDSII file with it, and checks that the OASIS file holds the same cell views.
set -euo pipefail
build=$1 source=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
cmake --install "$build" --prefix "$work/prefix" >/dev/null
# The widgets of a window are modules beside the library, which loads them only when there is a window.
lib=$(dirname "$(find "$work/prefix" -name liblayoutio.so)")
[ -f "$lib/liblayoutio-statusbar.so" ] && [ -f "$lib/liblayoutio-window.so" ]
! ldd "$lib/liblayoutio.so" | grep -q 'Qt6Gui\|Qt6Widgets'
cmake -S "$source/examples/gds-to-oasis" -B "$work/example" -G Ninja -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/example" >/dev/null

layoutio=$build/layoutio
examples=$source/examples
"$layoutio" --quiet read-lef "$examples/tiny.lef" read-tech --layer-map "$examples/tiny.map" \
    read-def "$examples/tiny.def" write-gds "$work/and2.gds"
LD_LIBRARY_PATH= "$work/example/gds-to-oasis" "$work/and2.gds" "$work/and2.oas" 2>/dev/null

"$layoutio" --quiet read-gds "$work/and2.gds" list >"$work/from-gds.txt"
"$layoutio" --quiet read-oasis "$work/and2.oas" list >"$work/from-oasis.txt"
diff "$work/from-gds.txt" "$work/from-oasis.txt"
[ -s "$work/from-gds.txt" ]
echo "the installed package builds the example, and its OASIS output has the cell views of the GDSII input"
