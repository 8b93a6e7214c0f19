"""Prints the box of each shape on datatype 0 of `layer` in the top cell of `file`."""

import pya

layout = pya.Layout()
layout.read(file)
for shape in layout.top_cell().shapes(layout.layer(int(layer), 0)).each():
    box = shape.bbox()
    print(box.left, box.bottom, box.right, box.top)
