"""Reading 50 MB of DSPF: at least 20 MB a second, and at most five times as long as a quarter of it."""

import os

NETS = 38_700
NODES = 8


def net_block(net, nets):
    """A chain of resistors from one transistor to the next, with capacitors to ground and to a later net."""
    x, y = net % 500 * 10, net // 500 * 2
    yield f"\n*|NET n{net} 1.25fF\n"
    yield f"*|I (XM{net}:D XM{net} D B 0 {x}.000 {y}.000)\n"
    yield f"*|I (XM{net + 1}:G XM{net + 1} G I 0 {x + NODES + 1}.000 {y}.000)\n"
    for i in range(1, NODES + 1):
        yield f"*|S (n{net}:{i} {x + i}.000 {y}.000)\n"
    chain = [f"XM{net}:D", *(f"n{net}:{i}" for i in range(1, NODES + 1)), f"XM{net + 1}:G"]
    for i, (first, second) in enumerate(zip(chain, chain[1:])):
        yield f"R{net}_{i} {first} {second} 1.275 $m1 $L=1.0 $W=0.1 $X={x + i}.5 $Y={y}.0\n"
    for i in range(1, NODES + 1):
        yield f"C{net}_{i} n{net}:{i} 0 1.25e-16\n"
    yield f"CC{net} n{net}:1 n{(net + 500) % nets}:2 0.05f\n"


def write_dspf(file, nets):
    with open(file, "w") as out:
        out.write("*|DSPF 1.3\n*|GROUND_NET 0\n.SUBCKT top n0\n")
        for net in range(nets):
            out.writelines(net_block(net, nets))
        for i in range(nets + 1):
            out.write(f"XM{i} XM{i}:D XM{i}:G 0 0 nch L=0.1u W=0.5u $X={i % 500 * 10} $Y={i // 500 * 2}\n")
        out.write(".ENDS\n")


def run(bench):
    def fill(folder):
        write_dspf(folder / "whole.dspf", NETS)
        write_dspf(folder / "quarter.dspf", NETS // 4)

    folder = bench.generated(f"dspf-{NETS}", fill)
    file = folder / "whole.dspf"
    whole = bench.ours("read-dspf", file)
    speed = os.path.getsize(file) / 1e6 / whole.seconds
    bench.row("DSPF read", whole, "wc", bench.measure("wc", file),
              note=f"{speed:.0f} MB/s, 20 {'met' if speed >= 20 else 'MISSED'}")
    bench.row("DSPF read", whole, "a quarter of the file", bench.ours("read-dspf", folder / "quarter.dspf"), ratio=5)

    counts = f"work top layout shapes={NETS * (NODES + 1)} insts={NETS + 1} nets={NETS + 1} pins=1\n"
    bench.check(counts in bench.ours("read-dspf", file, "list").output, f"{file} was not read whole")
