"""The compare of two layouts with 100 planted differences, and an XOR in which no shapes cancel."""


def run(bench):
    folder = bench.workload("xor")
    compare(bench, folder)
    xor_of_layers(bench, folder / "xor_a.gds")


def compare(bench, folder):
    a, b = folder / "xor_a.gds", folder / "xor_b.gds"
    steps = ["read-gds", a, "--view", "a", "read-gds", b, "--view", "b", "compare", "work/TOP/a", "work/TOP/b"]
    planted = (folder / "xor_expected.txt").read_text().splitlines()[1:]
    expected = sorted(line.split(maxsplit=1)[1] for line in planted)
    marked = bench.output("verify_marked.gds")

    for name, mode, peer_options, ratio in (("flat", ["--flat"], [], 0.6),
                                            ("tiled, 8 threads", ["--threads", 8], ["-p", "100", "-n", "8"], 0.8)):
        ours, peer = bench.paired(bench.our_command(*steps, *mode),
                                  bench.klayout_tool_command("strmxor", *peer_options, a, b), status=1)
        bench.row(f"compare, {name}", ours, " ".join(["strmxor", *peer_options]), peer, ratio=ratio, mebibytes=600)

        bench.ours("--keep-going", *steps, *mode, "--out", "99/0", "write-gds", marked, "--views", "a", status=1)
        boxes = bench.klayout_script("bench/peers/list_boxes.py", file=marked, layer=99).output.splitlines()
        bench.check("differences=100" in ours.output and sorted(boxes) == expected,
                    f"the compare ({name}) does not mark the planted differences")


def xor_of_layers(bench, file):
    steps = ["read-gds", file, "boolean", "xor", "--layer", "1/0", "--layer2", "2/0", "--out", "9/0"]
    ours, peer = bench.paired(bench.our_command(*steps),
                              bench.klayout_script_command("bench/peers/xor_layers.py", file=file))
    bench.row("XOR of two layers", ours, "KLayout's Region", peer, ratio=1)

    result = bench.output("verify_xor.gds")
    bench.ours(*steps, "write-gds", result)
    verdict = bench.klayout_script("bench/peers/xor_layers.py", file=result, check="yes")
    bench.check(verdict.output.endswith("same\n"), "the XOR of two layers differs from KLayout's")
