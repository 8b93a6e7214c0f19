"""Flattening a CDL netlist of about a million transistors."""

from collections import Counter


def census(path):
    """Counts the transistors of each model, and the nets of each number of terminals."""
    models, terminals = Counter(), Counter()
    for line in path.read_text().replace("\n+", " ").splitlines():
        if line.startswith("M"):
            words = line.split()
            terminals.update(words[1:5])
            models[words[5].lower()] += 1
    return models, Counter(terminals.values())


def run(bench):
    design = bench.workload("cdl") / "design.cdl"
    flat, peer_flat = bench.output("flat.cdl"), bench.output("flat-klayout.cdl")
    peer_command = bench.klayout_script_command("bench/klayout_flatten_cdl.py", input=design, output=peer_flat)
    ours, peer = bench.paired(bench.our_command("flatten-cdl", design, flat, "--top", "TOP"), peer_command)
    models, nets = census(flat)
    bench.check(models and (models, nets) == census(peer_flat), f"{flat} differs from {peer_flat}")
    bench.row("CDL flatten", ours, "KLayout", peer, ratio=0.2, mebibytes=100,
              note=f"{sum(models.values())} transistors")
