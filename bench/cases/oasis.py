"""GDSII to OASIS beside KLayout's strm2oas, and KLayout's OASIS to GDSII beside its strm2gds."""


def megabytes(path):
    return f"{path.stat().st_size / 1e6:.1f} MB"


def run(bench):
    for name, mebibytes in (("flat", 450), ("hier", 200)):
        source = bench.workload(name) / f"{name}.gds"
        our_file, peer_file = bench.output(f"{name}-ours.oas"), bench.output(f"{name}-klayout.oas")
        ours = bench.ours("read-gds", source, "write-oasis", our_file, "--cblock", "--strict")
        peer = bench.klayout_tool("strm2oas", "-ob", "-ot", source, peer_file)
        bench.row(f"GDSII to OASIS, {name}", ours, "strm2oas", peer, ratio=0.75, mebibytes=mebibytes,
                  note=f"{megabytes(our_file)} against {megabytes(peer_file)}")
        bench.check_same_layout(source, our_file)

        copy = bench.output(f"{name}-from-oasis.gds")
        ours = bench.ours("read-oasis", peer_file, "write-gds", copy)
        peer = bench.klayout_tool("strm2gds", peer_file, bench.output(f"{name}-klayout.gds"))
        bench.row(f"OASIS to GDSII, {name}", ours, "strm2gds", peer, ratio=1, mebibytes=mebibytes)
        bench.check_same_layout(source, copy)
