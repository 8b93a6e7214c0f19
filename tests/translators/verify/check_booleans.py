"""Holds the results of the eleven operations against KLayout's Region; prints what differs, or "same".

    klayout -b -r check_booleans.py -rd file=GDS -rd top=CELL -rd first=L/D -rd second=L/D -rd size=DBU
            -rd slack=DBU

The cell RESULT has the result of operation N on layer 1000 + N: datatype 0 from the top cell alone, 1 from the
hierarchy, and 2 the same as trapezoids. Differences count when something is left after shrinking by `slack`.
"""

import pya

OVER_UNDER = 7  # sizes, and so rounds, twice

layout = pya.Layout()
layout.read(file)
cell = layout.cell(top)
size, slack = int(size), int(slack)


def region(pair, hierarchical):
    index = layout.layer(*map(int, pair.split("/")))
    return pya.Region(cell.begin_shapes_rec(index) if hierarchical else cell.shapes(index))


def results(a, b):
    if a.is_empty():  # nothing is written then, but for "or" and "xor"
        return [a, b.merged(), a, a, a, b.merged(), a, a, a, a, a]
    return [a & b, a | b, a.merged(), a - b, pya.Region(cell.bbox()) - a, a ^ b, a.sized(size),
            a.sized(size).merged().sized(-size), a.interacting(b), a.overlapping(b),
            a.interacting(b).not_overlapping(b)]


flat, deep = (results(region(first, hierarchical), region(second, hierarchical)) for hierarchical in (False, True))
found = []
for datatype, expectations in enumerate((flat, deep, deep)):
    for operation, expected in enumerate(expectations):
        ours = pya.Region(layout.cell("RESULT").shapes(layout.layer(1000 + operation, datatype)))
        difference = (ours ^ expected).sized(-slack * (2 if operation == OVER_UNDER else 1))
        if not difference.is_empty():
            found.append(f"operation {operation}/{datatype}: area {difference.area()} within {difference.bbox()}")
print("\n".join(found) or "same")
