"""Compares two layout files in KLayout; prints the differences, or "same".

    klayout -b -r same_layout.py -rd first=FILE -rd second=FILE [-rd NAME=VALUE]...

By default the files must have the same units and cells, and each cell the same placements, the same texts and
an empty XOR on every layer.

    top=CELL      compare only that cell, with everything below it flattened into it
    texts=full    also compare the texts' orientations and alignments
    texts=none    leave the texts out
    ignore=CELL   leave that cell out
    slack=N       overlook what is narrower than 2N units in an XOR, as between two outlines of one circle
    strict=1      OASIS files must keep the promise of strict mode: their tables whole and where the END
                  record says they are
    polylines=N   how KLayout reads DXF polylines: 2 makes a polygon of each closed one without width, where
                  its default guesses from the rest of the drawing

KLayout is slow to start, so FILE may be several, one to a line; they are compared pair by pair.
"""

from collections import Counter

import pya

top = globals().get("top")
texts = globals().get("texts", "plain")
ignore = globals().get("ignore")
slack = int(globals().get("slack", 0))
strict = globals().get("strict") == "1"
polylines = globals().get("polylines")


def load(path):
    options = pya.LoadLayoutOptions()
    if strict:
        options.oasis_expect_strict_mode = 1
    if polylines:
        options.dxf_polyline_mode = int(polylines)
    layout = pya.Layout()
    layout.read(path, options)
    if ignore and layout.has_cell(ignore):
        layout.cell(ignore).delete()
    if top:
        layout.cell(top).flatten(-1, True)
    return layout


def placements(cell):
    return Counter((instance.cell.name, str(trans))
                   for instance in cell.each_inst() for trans in instance.cell_inst.each_cplx_trans())


def shapes(cell, pair):
    index = cell.layout().find_layer(*pair)
    return pya.Shapes() if index is None else cell.shapes(index)


def labels(cell, pair):
    def key(text):
        details = (text.trans.rot, str(text.halign), str(text.valign)) if texts == "full" else ()
        return (text.string, text.x, text.y) + details

    return Counter(key(shape.text) for shape in shapes(cell, pair).each(pya.Shapes.STexts))


def mismatch(what, a, b):
    if a != b:
        yield f"{what}: only in the first {list(a - b)[:5]}, only in the second {list(b - a)[:5]}"


def cell_differences(a, b, pairs):
    yield from mismatch(f"{a.name}: placements", placements(a), placements(b))
    for pair in pairs:
        if texts != "none":
            yield from mismatch(f"{a.name} {pair}: texts", labels(a, pair), labels(b, pair))
        xor = pya.Region(shapes(a, pair)) ^ pya.Region(shapes(b, pair))
        if not (xor.sized(-slack) if slack else xor).is_empty():
            yield f"{a.name} {pair}: XOR of area {xor.area()} within {xor.bbox()}"


def differences(a, b):
    if abs(a.dbu / b.dbu - 1) > 1e-9:
        yield f"database units: {a.dbu} and {b.dbu}"
    names = [Counter([top] if top else [cell.name for cell in layout.each_cell()]) for layout in (a, b)]
    yield from mismatch("cells", *names)
    pairs = sorted({(info.layer, info.datatype) for layout in (a, b) for info in layout.layer_infos()})
    for name in names[0] & names[1]:
        yield from cell_differences(a.cell(name), b.cell(name), pairs)


found = [f"{b}: {difference}" for a, b in zip(first.splitlines(), second.splitlines(), strict=True)
         for difference in differences(load(a), load(b))]
print("\n".join(found[:20] + [f"{len(found)} differences"]) if found else "same")
