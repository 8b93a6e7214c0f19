"""Asks netgen whether one subcircuit of two SPICE or CDL files is the same circuit, whatever its hierarchy.

    same_circuit.py FIRST SECOND TOP

Prints "same" and the number of devices that each side has once flattened, or "different" and netgen's
report. Pins are matched by name; device parameters are not compared.
"""

import re
import subprocess
import sys
import tempfile
from pathlib import Path


def main(first, second, top):
    with tempfile.TemporaryDirectory() as folder:
        # netgen tells a netlist's format by the ending of its name.
        names = []
        for index, path in enumerate((first, second)):
            name = Path(folder) / f"netlist{index}.spice"
            name.symlink_to(Path(path).resolve())
            names.append(str(name))
        report = Path(folder) / "report.txt"
        run = subprocess.run(["netgen-lvs", "-batch", "lvs", f"{names[0]} {top}", f"{names[1]} {top}",
                              "/dev/null", str(report)], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                             text=True)
        output = run.stdout + (report.read_text() if report.exists() else "")

    counts = re.findall(r"Circuit 1 contains (\d+) devices, Circuit 2 contains (\d+) devices", output)
    matches = ("Result: Circuits match uniquely." in output and "Cell pin lists are equivalent." in output
               and "do not match" not in output)
    if run.returncode == 0 and matches and counts and counts[-1][0] == counts[-1][1]:
        print("same", counts[-1][0])
    else:
        print("different")
        print(output[-4000:])


if __name__ == "__main__":
    main(*sys.argv[1:])
