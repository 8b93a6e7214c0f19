"""GDSII to OASIS beside KLayout's strm2oas, and KLayout's OASIS to GDSII beside its strm2gds."""


def megabytes(path):
    return f"{path.stat().st_size / 1e6:.1f} MB"


def run(bench):
    for name, mebibytes in (("flat", 450), ("hier", 200)):
        source = bench.workload(name) / f"{name}.gds"
        our_file, peer_file = bench.output(f"{name}-ours.oas"), bench.output(f"{name}-klayout.oas")
        writing = ("write-oasis", our_file, "--cblock", "--strict")
        ours, peer = bench.paired(bench.our_command("read-gds", source, *writing),
                                  bench.klayout_tool_command("strm2oas", "-ob", "-ot", source, peer_file))
        bench.row(f"GDSII to OASIS, {name}", ours, "strm2oas", peer, ratio=0.5, mebibytes=mebibytes,
                  note=f"{megabytes(our_file)} against {megabytes(peer_file)}")
        bench.check_same_layout(source, our_file)

        copy = bench.output(f"{name}-from-oasis.gds")
        peer_copy = bench.output(f"{name}-klayout.gds")
        ours, peer = bench.paired(bench.our_command("read-oasis", peer_file, "write-gds", copy),
                                  bench.klayout_tool_command("strm2gds", peer_file, peer_copy))
        bench.row(f"OASIS to GDSII, {name}", ours, "strm2gds", peer, ratio=0.5, mebibytes=mebibytes)
        bench.check_same_layout(source, copy)
