"""Prints "same" when two netlists have the same cells and the same signal connections, ports bit by bit.

    same_netlist.py TOP FIRST SECOND LEF...

A netlist is Verilog or DEF. Verilog is elaborated by yosys on empty modules that are made from the LEF files, as
a library would declare them: pins D[0], D[1]... or D<0>, D<1>... as a vector D, and supply pins as inouts. SECOND must also be
accepted by iverilog, and by both tools with every net declared; where both are Verilog, each module of SECOND must
have the ports of FIRST's module of that name: their names, directions and widths, in their order.
"""

import json
import re
import subprocess
import sys
import tempfile
from collections import defaultdict
from pathlib import Path


def read_macros(lefs):
    """Returns {macro: {pin: whether it is a supply}}."""
    text = "\n".join(Path(lef).read_text() for lef in lefs)
    macros = {}
    for macro in re.split(r"^\s*MACRO\s+", text, flags=re.M)[1:]:
        name, *pins = re.split(r"^\s*PIN\s+", macro, flags=re.M)
        macros[name.split()[0]] = {pin.split()[0]: bool(re.search(r"USE\s+(POWER|GROUND)", pin)) for pin in pins}
    return macros


def empty_modules(macros):
    def ports(pins):
        declarations = []
        vectors = defaultdict(list)
        for pin, is_supply in pins.items():
            bit = re.fullmatch(r"(.+)(?:\[(\d+)\]|<(\d+)>)", pin)
            if bit and bit[1] not in pins:
                vectors[bit[1]].append(int(bit[2] or bit[3]))
            else:
                declarations.append(f"{'inout' if is_supply else 'input'} \\{pin} ")
        declarations += [f"input [{max(bits)}:{min(bits)}] \\{name} " for name, bits in vectors.items()]
        return ", ".join(declarations)
    return "".join(f"module \\{name} ({ports(pins)});\nendmodule\n" for name, pins in macros.items())


def read_verilog(file, top, stubs, strict):
    """Returns {instance: macro}, {net: its ends}, where an end is (instance, pin) or ("PIN", port), and
    {port: width}."""
    with tempfile.NamedTemporaryFile("w", suffix=".v") as declared:
        if strict:
            declared.write("`default_nettype none\n" + Path(file).read_text())
            declared.flush()
            file = declared.name
            subprocess.run(["iverilog", "-t", "null", "-s", top, stubs, file], check=True)
        script = f"read_verilog -lib {stubs}; read_verilog {file}; hierarchy {'-check' * strict} -top {top}; flatten"
        elaborated = subprocess.run(["yosys", "-q", "-p", script + "; write_json"], check=True,
                                    stdout=subprocess.PIPE)
    module = json.loads(elaborated.stdout)["modules"][top]

    nets = defaultdict(set, {"0": {("constant", "0")}, "1": {("constant", "1")}})
    for name, port in module["ports"].items():
        bits = port["bits"][::-1] if port.get("upto") else port["bits"]
        for index, bit in enumerate(bits, port.get("offset", 0)):
            nets[bit].add(("PIN", f"{name}[{index}]" if len(bits) > 1 else name))
    for name, cell in module["cells"].items():
        for pin, bits in cell["connections"].items():
            for index, bit in enumerate(bits):
                nets[bit].add((name, f"{pin}[{index}]" if len(bits) > 1 else pin))
    for unknown in "xz":
        nets.pop(unknown, None)
    widths = {name: len(port["bits"]) for name, port in module["ports"].items()}
    return {name: cell["type"] for name, cell in module["cells"].items()}, nets, widths


def module_ports(file, top, stubs):
    """Returns {module: [(port, direction, width)]} for the modules that the file defines."""
    script = f"read_verilog -lib {stubs}; read_verilog {file}; hierarchy -top {top}; write_json"
    design = json.loads(subprocess.run(["yosys", "-q", "-p", script], check=True, stdout=subprocess.PIPE).stdout)
    return {name: [(port, info["direction"], len(info["bits"])) for port, info in module["ports"].items()]
            for name, module in design["modules"].items() if not module["attributes"].get("blackbox")}


def read_def(file):
    def records(section):
        return re.search(rf"^{section} \d+ ;(.*?)^END {section}", text, re.M | re.S)[1].split(";")[:-1]

    text = Path(file).read_text()
    cells = dict(record.split()[1:3] for record in records("COMPONENTS"))
    return cells, {record.split()[1]: set(re.findall(r"\(\s+(\S+)\s+(\S+)\s+\)", record.split("+")[0]))
                   for record in records("NETS")}, None


def comparable(cells, nets, widths, macros):
    # A library may leave the USE out in some of its macros.
    supplies = {pin for pins in macros.values() for pin, is_supply in pins.items() if is_supply}

    def plain(name):
        return name.replace("\\", "").replace("/", ".")

    def is_signal(instance, pin):
        return instance not in cells or pin not in supplies

    joined = (frozenset((plain(instance), plain(pin)) for instance, pin in ends if is_signal(instance, pin))
              for ends in nets.values())
    ports = {("port", name, str(width)) for name, width in (widths or {}).items()}
    return ({(plain(name), macro) for name, macro in cells.items()} | {ends for ends in joined if len(ends) > 1},
            ports)


def main(top, first, second, *lefs):
    macros = read_macros(lefs)
    with tempfile.NamedTemporaryFile("w", suffix=".v") as stubs:
        stubs.write(empty_modules(macros))
        stubs.flush()
        (one, ports_one), (other, ports_other) = (
            comparable(*(read_def(file) if file.endswith(".def") else read_verilog(file, top, stubs.name, strict)),
                       macros)
            for file, strict in ((first, False), (second, True)))
        if ports_one and ports_other:
            one, other = one | ports_one, other | ports_other
            # Every module of the second has the ports of the first's module of that name.
            modules_one, modules_other = (module_ports(file, top, stubs.name) for file in (first, second))
            for name, ports in modules_other.items():
                if name in modules_one and ports != modules_one[name]:
                    one.add(("ports of", name, str(modules_one[name])))
                    other.add(("ports of", name, str(ports)))
    for file, extra in ((first, one - other), (second, other - one)):
        for item in list(extra)[:10]:
            print(f"only in {file}: {sorted(item)}")
    print("same" if one == other and one else "different")


if __name__ == "__main__":
    main(*sys.argv[1:])
