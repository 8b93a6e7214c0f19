"""GDSII to GDSII beside KLayout's strm2gds, and how the time grows with the input."""

# Beyond this, four times the input takes clearly more than four times as long: the time is not linear.
GROWTH = 4.5


def run(bench):
    for name, mebibytes in (("flat", 450), ("hier", 200)):
        source = bench.workload(name) / f"{name}.gds"
        our_file, peer_file = bench.output(f"{name}-ours.gds"), bench.output(f"{name}-klayout.gds")
        ours, peer = bench.paired(bench.our_command("read-gds", source, "write-gds", our_file),
                                  bench.klayout_tool_command("strm2gds", source, peer_file))
        bench.row(f"GDSII to GDSII, {name}", ours, "strm2gds", peer, ratio=0.5, mebibytes=mebibytes)
        bench.check_same_layout(source, our_file)

        larger = bench.workload(name, scale=4) / f"{name}.gds"
        larger_file = bench.output(f"{name}-4-ours.gds")
        grown = bench.ours("read-gds", larger, "write-gds", larger_file)
        bench.row(f"GDSII to GDSII, {name} x4", grown, "ours at x1", ours, ratio=GROWTH,
                  note="four times the input")
        bench.check_same_layout(larger, larger_file)
