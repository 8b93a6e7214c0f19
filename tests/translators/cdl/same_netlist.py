"""Compares one subcircuit of two CDL files in KLayout, with everything below it flattened into it.

    klayout -b -r same_netlist.py -rd first=FILE -rd second=FILE -rd top=SUBCKT

Prints "same" and the number of devices, or "different". Pins must agree by name and order, and transistors in
their models, widths and lengths. KLayout takes names without regard to case.
"""

import re
import tempfile

import pya


def read(path):
    # KLayout reads SPICE, in which no "/" stands before a master every resistor has a value and every
    # parameter is a number. It has none of CDL's substrate nodes and models in "$...".
    with open(path) as file:
        text = file.read().replace("\n+", " ").replace(" / ", " ").replace("topography=normal", "")
    text = re.sub(r" \$(SUB=\S+|\[\S*\])", "", text)
    text = re.sub(r"(?im)^(r\S* +\S+ +\S+)(?= +[a-z]\w*(?: |$))", r"\1 1", text)
    netlist = pya.Netlist()
    with tempfile.NamedTemporaryFile("w") as spice:
        spice.write(text)
        spice.flush()
        netlist.read(spice.name, pya.NetlistSpiceReader())
    circuit = netlist.circuit_by_name(top.upper())
    for other in [other for other in netlist.each_circuit_top_down() if other.name != circuit.name]:
        netlist.flatten_circuit(other)
    return netlist, circuit


def pin_nets(circuit):
    return [circuit.net_for_pin(pin.id()) for pin in circuit.each_pin()]


def klayout_name(flat_name):
    """KLayout calls the net that we flatten to |X1|X2|n "1.2.N"."""
    return re.sub(r"\|X([^|]*)(?=\|)", r"\1.", flat_name).replace("|", "")


(netlist_a, a), (netlist_b, b) = read(first), read(second)
comparer = pya.NetlistComparer()
for net_a, net_b in zip(pin_nets(a), pin_nets(b)):
    comparer.same_nets(a, b, net_a, net_b, True)
# Hints only, which spare the comparer a long search among the equal columns of a memory.
nets_a = {net.name: net for net in a.each_net()}
for net_b in b.each_net():
    if net_b.name.startswith("|") and klayout_name(net_b.name) in nets_a:
        comparer.same_nets(a, b, nets_a[klayout_name(net_b.name)], net_b, True)
same_pins = [pin.name() for pin in a.each_pin()] == [pin.name() for pin in b.each_pin()]
if same_pins and comparer.compare(netlist_a, netlist_b):
    print("same", sum(1 for _ in a.each_device()))
else:
    print("different")
