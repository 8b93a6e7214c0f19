"""LEF and DEF: a routed design of 200,000 gates is read and written, and one four times as large is read."""

import re

JUDGE = "tests/translators/lefdef/judge.py"


def reading(folder):
    return "read-lef", folder / "design.lef", "read-def", folder / "design.def"


def run(bench):
    folder = bench.workload("design")
    original = f"{folder / 'design.lef'},{folder / 'design.def'}"
    read, peer = bench.paired(bench.our_command(*reading(folder), "list"),
                              bench.klayout_script_command(JUDGE, first=original))
    bench.row("read LEF and DEF", read, "KLayout", peer, ratio=1 / 3, mebibytes=500)

    text = (folder / "design.def").read_text()
    components, nets, supplies = (int(re.search(rf"^{section} (\d+)", text, re.MULTILINE)[1])
                                  for section in ("COMPONENTS", "NETS", "SPECIALNETS"))
    bench.check(f"insts={components} nets={nets + supplies} " in read.output, "the design has other counts")

    written = bench.output("written.def")
    both = bench.ours(*reading(folder), "write-def", written)
    bench.row("read and write DEF", both, "our read", read, ratio=2)
    verdict = bench.klayout_script(JUDGE, first=original, second=f"{folder / 'design.lef'},{written}")
    bench.check(verdict.output.endswith("same\n"), f"{written} differs from its source")

    bench.row("read 4 times the DEF", bench.ours(*reading(bench.workload("design", 4)), "list"), "our read", read,
              ratio=5)
