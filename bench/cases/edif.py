"""Reads schematic EDIF of 50 MB and of a quarter of that, and writes the larger one. Reads forms nested 900 deep
in the same amounts, which must take no longer for their depth."""

GATES = 94_000
COLUMNS = 300

HEAD = """(edif bench (edifVersion 2 0 0) (edifLevel 0) (keywordMap (keywordLevel 0))
 (library chip (edifLevel 0)
  (technology (numberDefinition (scale 160 (e 254 -4) (unit DISTANCE))))
  (cell gate (cellType GENERIC)
   (view symbol (viewType SCHEMATIC)
    (interface (port (array (rename A "A<1:0>") 2) (direction INPUT)) (port Y (direction OUTPUT))
     (symbol (figure device (rectangle (pt 0 0) (pt 40 40)))))))
  (cell top (cellType GENERIC)
   (view symbol (viewType SCHEMATIC) (interface)
    (contents (page SH1
"""

INSTANCE = """ (instance (rename I_{n}_ "I<{n}>") (viewRef symbol (cellRef gate (libraryRef chip)))
  (transform (orientation R0) (origin (pt {x} {y}))) (property w (number (e {n} -9))))
"""

# Three wires meet in each net, so each gets a solder dot.
NET = """ (net (rename n_{n}_ "n[{n}]")
  (joined (portRef Y (instanceRef I_{n}_)) (portRef (member A 0) (instanceRef I_{next}_))
   (portRef (member A 1) (instanceRef I_{next}_)))
  (figure wire (path (pointList (pt {x} {y}) (pt {right} {y})))
   (path (pointList (pt {x} {y}) (pt {x} {above}))) (path (pointList (pt {x} {y}) (pt {x} {below})))))
"""


def write_schematic(path, gates):
    with open(path, "w") as file:
        file.write(HEAD)
        for form in INSTANCE, NET:
            for n in range(gates):
                x, y = n % COLUMNS * 100, n // COLUMNS * 100
                file.write(form.format(n=n, next=(n + 1) % gates, x=x, y=y, right=x + 60, above=y + 30, below=y - 30))
        file.write("))))))\n")


DEPTH = 900
NESTED = "(commentGraphics " * DEPTH + "(figure wire (dot (pt 0 0)))" + ")" * DEPTH + "\n"
NESTED_BLOCKS = 50_000_000 // len(NESTED)


def write_nested(path, blocks):
    with open(path, "w") as file:
        file.write("(edif nested (library L (cell c (view v (viewType SCHEMATIC) (contents\n")
        file.writelines(NESTED for _ in range(blocks))
        file.write(")))))\n")


def read_nested(bench, path, blocks):
    result = bench.ours("read-edif", path, "list")
    bench.check(f"L c schematic shapes={blocks} " in result.output, f"{path} was read as {result.output}")
    return result


def read(bench, path, gates):
    result = bench.ours("read-edif", path, "list")
    bench.check(f"chip top schematic shapes={4 * gates} insts={gates} nets={gates} " in result.output,
                f"{path} was read as {result.output}")
    return result


def run(bench):
    def fill(folder):
        write_schematic(folder / "large.edf", GATES)
        write_schematic(folder / "small.edf", GATES // 4)
        write_nested(folder / "nested.edf", NESTED_BLOCKS)
        write_nested(folder / "nested-quarter.edf", NESTED_BLOCKS // 4)

    folder = bench.generated(f"edif-{DEPTH}", fill)
    large = folder / "large.edf"
    megabytes = large.stat().st_size / 1e6
    ours = read(bench, large, GATES)
    wc = bench.measure("wc", large)
    bench.row("read EDIF", ours, "wc", wc, note=f"{megabytes:.0f} MB, {megabytes / ours.seconds:.0f} MB/s (20 wanted)")
    bench.row("read EDIF", ours, "a quarter of it", read(bench, folder / "small.edf", GATES // 4), ratio=5)

    written = bench.output("written.edf")
    both = bench.ours("read-edif", large, "library", "chip", "write-edif", written)
    bench.row("read and write EDIF", both, "wc", wc)
    read(bench, written, GATES)

    nested = read_nested(bench, folder / "nested.edf", NESTED_BLOCKS)
    nested_megabytes = (folder / "nested.edf").stat().st_size / 1e6
    bench.row("read EDIF nested 900 deep", nested, "a quarter of it",
              read_nested(bench, folder / "nested-quarter.edf", NESTED_BLOCKS // 4), ratio=5,
              note=f"{nested_megabytes:.0f} MB, {nested_megabytes / nested.seconds:.0f} MB/s")
