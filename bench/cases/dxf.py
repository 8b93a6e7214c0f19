"""DXF: in and out again, beside KLayout, and at four times the blocks or four times the entities."""


def write_drawing(path, blocks, rectangles):
    """Writes blocks of `rectangles` rectangles each, and places every block ten times."""
    def rectangle(x):
        return (f"0\nLWPOLYLINE\n8\nL{x % 4}D0\n90\n4\n70\n1\n"
                f"10\n{x}\n20\n0\n10\n{x}.5\n20\n0\n10\n{x}.5\n20\n3\n10\n{x}\n20\n3\n")

    contents = "".join(map(rectangle, range(rectangles)))
    with open(path, "w") as out:
        # KLayout takes a file for DXF only when it begins with a header.
        out.write("0\nSECTION\n2\nHEADER\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n")
        out.writelines(f"0\nBLOCK\n2\nB{i}\n10\n0\n20\n0\n{contents}0\nENDBLK\n" for i in range(blocks))
        out.write("0\nENDSEC\n0\nSECTION\n2\nENTITIES\n")
        out.writelines(f"0\nINSERT\n2\nB{i // 10}\n10\n{i % 10 * 25}\n20\n{i // 10 * 4}\n" for i in range(10 * blocks))
        out.write("0\nENDSEC\n0\nEOF\n")


def run(bench):
    def drawing(blocks, rectangles=20):
        return bench.generated(f"dxf-{blocks}-{rectangles}",
                               lambda folder: write_drawing(folder / "TOP.dxf", blocks, rectangles)) / "TOP.dxf"

    out = bench.output("out.dxf")
    small, peer = bench.paired(bench.our_command("read-dxf", drawing(5000), "write-dxf", out),
                               bench.klayout_tool_command("strm2dxf", drawing(5000), bench.output("peer.dxf")))
    bench.check_same_layout(drawing(5000), out)
    more_blocks = bench.ours("read-dxf", drawing(20000), "write-dxf", out)
    more_entities = bench.ours("read-dxf", drawing(5000, 80), "write-dxf", out)
    bench.row("DXF to DXF, 150k entities", small, "strm2dxf", peer)
    bench.row("DXF to DXF, four times the blocks", more_blocks, "ours, once", small, ratio=5)
    bench.row("DXF to DXF, four times the rectangles", more_entities, "ours, once", small, ratio=5)
