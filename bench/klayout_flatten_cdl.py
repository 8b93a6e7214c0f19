"""Flattens a SPICE netlist in KLayout.

    klayout -b -r klayout_flatten_cdl.py -rd input=FILE -rd output=FILE
"""

import pya

netlist = pya.Netlist()
netlist.read(input, pya.NetlistSpiceReader())
netlist.flatten()
netlist.write(output, pya.NetlistSpiceWriter())
