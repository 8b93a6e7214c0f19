"""Reading and flattening a netlist of 200,000 gates, against yosys's read_verilog."""

import re


def run(bench):
    folder = bench.workload("design")
    lef, netlist, written = folder / "design.lef", folder / "design.v", bench.output("flat.v")
    steps = ("read-lef", lef, "read-verilog", netlist, "--flatten", "TOP")

    ours, yosys = bench.paired(bench.our_command(*steps), ["yosys", "-q", "-p", f"read_verilog {netlist}"])
    bench.row("Verilog read and flatten", ours, "yosys read_verilog", yosys, ratio=0.1, mebibytes=400)

    bench.ours(*steps, "write-verilog", written, "--view", "autoLayout")
    bench.check(gates_of(written) == gates_of(netlist), f"{written} differs from {netlist}")


def gates_of(netlist):
    """Returns {instance: (master, its signal connections)}; the workload has plain names only."""
    gates = {}
    for master, name, body in re.findall(r"(\w+) (u\d+)\s*\((.*?)\);", netlist.read_text(), re.S):
        gates[name] = master, sorted(re.findall(r"\.(\w+)\( ?(\w+) ?\)", body))
    return gates
