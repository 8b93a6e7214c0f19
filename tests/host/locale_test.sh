#!/usr/bin/env bash
# locale_test.sh LAYOUTIO SOURCE WORK: runs readers and writers of text and numbers under the C locale and under
# one whose decimal separator is a comma, and checks that every output is the same.
set -euo pipefail
layoutio=$1 source=$2 work=$3
examples=$source/examples
rm -rf "$work"
mkdir -p "$work/locales"
localedef -i de_DE -f UTF-8 "$work/locales/de_DE.UTF-8" 2>/dev/null || true
[ "$(LOCPATH=$work/locales LC_ALL=de_DE.UTF-8 locale decimal_point 2>/dev/null)" = "," ] ||
    { echo "no locale with a decimal comma can be made here"; exit 1; }

cat >"$work/amp.cdl" <<'CDL'
.SUBCKT amp in out vdd vss
M1 out in vss vss nmos W=0.52u L=0.13u m=2
M2 out in vdd vdd pmos W=1.25u L=0.13u
R1 out mid 1.5k
C1 mid vss 2.5f
.ENDS
CDL

run_all() {
    local out=$work/$1
    mkdir -p "$out"
    cd "$out"
    LOCPATH=$work/locales LC_ALL=$1 "$layoutio" --quiet --keep-going \
        read-lef "$examples/tiny.lef" read-tech --layer-map "$examples/tiny.map" read-def "$examples/tiny.def" \
        write-def and2.def --cell and2 write-lef and2.lef write-gds and2.gds list --layers \
        library shapes --dbu 2000 read-gds and2.gds write-dxf and2.dxf --cell and2 \
        library netlists read-cdl "$work/amp.cdl" write-cdl amp.cdl --cell amp list >list.txt 2>messages.txt || true
    # Headers carry the time of the run.
    sed -i -e '/^# Run by/d' -e '/^# *Created/d' -e '/Netlist created/d' and2.def and2.lef amp.cdl
}
run_all C
run_all de_DE.UTF-8
rm "$work"/*/and2.gds
diff -r "$work/C" "$work/de_DE.UTF-8"
grep -q "W=" "$work/C/amp.cdl" && grep -q "W=5.2e-07" "$work/C/amp.cdl" && grep -q "WIDTH 0.200" "$work/C/and2.lef"
echo "the outputs under a decimal comma are those of the C locale"
