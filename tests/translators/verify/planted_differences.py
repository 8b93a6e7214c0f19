"""Plants differences in a real layout, and afterwards holds the markers of a compare against KLayout's XOR.

    klayout -b -r planted_differences.py -rd file=GDS -rd first=GDS -rd second=GDS -rd seed=N
    klayout -b -r planted_differences.py -rd first=GDS -rd second=GDS -rd markers=GDS

The first form writes the layout again as `first`, and as `second` with shapes deleted, moved by one unit or
given a small slanted neighbour, in any of its cells. Both are written without KLayout's context records, so
that KLayout reads back what the files hold. The second form prints what differs between the union of the
per-layer XORs of the two and the markers on layer 99/0 of `markers`, or "same". Differences count when
something is left after shrinking by a unit, the rounding of a sliver at a slanted edge.
"""

import random

import pya

MARKERS = pya.LayerInfo(99, 0)


def write(layout, name):
    options = pya.SaveLayoutOptions()
    options.write_context_info = False
    layout.write(name, options)


def plant(layout, dice):
    cells = [cell for cell in layout.each_cell() if not cell.is_empty()]
    for _ in range(20):
        cell = dice.choice(cells)
        shapes = cell.shapes(dice.choice(list(layout.layer_indexes())))
        if shapes.is_empty():
            continue
        shape = dice.choice(list(shapes.each()))
        kind = dice.randrange(3)
        if kind == 0:
            shapes.erase(shape)
        elif kind == 1:
            shape.transform(pya.Trans(pya.Vector(1, 0)))
        else:
            corner = shape.bbox().p1
            shapes.insert(pya.Polygon([corner, corner + pya.Vector(7, 3), corner + pya.Vector(2, 11)]))


def region(layout, info):
    index = layout.find_layer(info)
    return pya.Region() if index is None else pya.Region(layout.top_cell().begin_shapes_rec(index))


def judge():
    a, b, marked = pya.Layout(), pya.Layout(), pya.Layout()
    a.read(first)
    b.read(second)
    marked.read(markers)
    infos = {str(layout.get_info(index)): layout.get_info(index)
             for layout in (a, b) for index in layout.layer_indexes()}
    expected = pya.Region()
    for info in infos.values():
        expected += region(a, info) ^ region(b, info)
    found = region(marked, MARKERS)
    difference = (found.merged() ^ expected.merged()).sized(-1)
    if expected.is_empty():
        return "nothing was planted"
    if not difference.is_empty():
        return f"area {difference.area()} within {difference.bbox()} of {expected.area()}"
    return "same"


if "markers" in globals():
    print(judge())
else:
    layout = pya.Layout()
    layout.read(file)
    write(layout, first)
    plant(layout, random.Random(int(seed)))
    write(layout, second)
