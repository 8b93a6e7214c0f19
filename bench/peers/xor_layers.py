"""Adds the XOR of layers 1 and 2 of `file` to layer 9; with `check`, compares it with what layer 9 holds."""

import pya

layout = pya.Layout()
layout.read(file)
first, second, result = (layout.top_cell().shapes(layout.layer(layer, 0)) for layer in (1, 2, 9))
xor = pya.Region(first) ^ pya.Region(second)
if "check" in globals():
    print("same" if (xor ^ pya.Region(result)).is_empty() else "different")
else:
    result.insert(xor)
