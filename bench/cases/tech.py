"""Reads technology files of two sizes, the larger four times the smaller, in both dialects, and evaluates the
first dialect: the time must grow with the file and no faster."""

# The layers are bounded by the technology; the vias and the rules are not, so they make a file large.
LAYERS = 1000
VIAS = 100_000

DISPLAY_ROW = """ ( display c{n} {red} {green} {blue} )
"""
PACKET_ROW = """ ( display p{n} solid solid c{n} c{n} )
"""
LAYER_ROW = """  ( m{n} drawing p{n} t t t t t )
"""
STREAM_ROW = """  ( ( "m{n}" "drawing" ) {n} 0 t )
"""
RULE_ROW = """   ( minWidth "m{layer}" 0.{width:03d} )
"""
VIA_ROW = """  ( v{n} m{bottom} m{top} ( "m{cut}" 0.1 0.1 )
    ( 1 1 ( 0.1 0.1 ) )
    ( 0.01 0.02 ) ( 0.02 0.01 ) ( 0 0 ) ( 0 0 ) ( 0 0 ) )
"""

LAKER_COLOUR = " {{ c{n} {red} {green} {blue} }}\n"
LAKER_GROUP = " {{ g{n} c{n} solid c{n} solid }}\n"
LAKER_LAYER = " def {{ m{n} drawing {n} g{n} yes yes yes }}\n"
LAKER_STREAM = " def {{ m{n} drawing {n} {datatype} }}\n"


def write_cds(folder, name, vias):
    with open(folder / f"{name}.drf", "w") as file:
        file.write("drDefineColor(\n")
        file.writelines(DISPLAY_ROW.format(n=n, red=n % 256, green=n // 256, blue=7) for n in range(LAYERS))
        file.write(")\ndrDefineLineStyle(\n ( display solid 1 ( 1 1 1 ) )\n)\ndrDefinePacket(\n")
        file.writelines(PACKET_ROW.format(n=n) for n in range(LAYERS))
        file.write(")\n")
    with open(folder / f"{name}.tf", "w") as file:
        file.write("layerDefinitions(\n techDisplays(\n")
        file.writelines(LAYER_ROW.format(n=n) for n in range(LAYERS))
        file.write(" )\n)\nlayerRules(\n streamLayers(\n")
        file.writelines(STREAM_ROW.format(n=n) for n in range(LAYERS))
        file.write(" )\n)\nconstraintGroups(\n ( \"foundry\"\n  spacings(\n")
        file.writelines(RULE_ROW.format(layer=n % LAYERS, width=n % 1000) for n in range(vias))
        file.write("  )\n )\n)\nviaDefs(\n standardViaDefs(\n")
        file.writelines(VIA_ROW.format(n=n, bottom=n % LAYERS, top=(n + 1) % LAYERS, cut=(n + 2) % LAYERS)
                        for n in range(vias))
        file.write(" )\n)\n")


def write_laker(folder, name, rows):
    # Enough rows that the smaller file takes several times the start of the process.
    with open(folder / f"{name}.dsp", "w") as file:
        file.write("tfDisplayColor {\n")
        file.writelines(LAKER_COLOUR.format(n=n, red=n % 256, green=n // 256, blue=7) for n in range(LAYERS))
        file.write("}\ntfDisplayLineStyle {\n { solid 1 { 1 1 } }\n}\ntfDisplayGroup {\n")
        file.writelines(LAKER_GROUP.format(n=n) for n in range(LAYERS))
        file.write("}\n")
    with open(folder / f"{name}.ltf", "w") as file:
        file.write("tfLayoutLayerTable {\n")
        file.writelines(LAKER_LAYER.format(n=n) for n in range(LAYERS))
        # Each stream row adds a pair to a layer; a pair that it has already is not added again.
        file.write("}\ntfStreamIoTable {\n")
        file.writelines(LAKER_STREAM.format(n=n % LAYERS, datatype=n % 100) for n in range(rows))
        file.write("}\n")


def run(bench):
    def fill(folder):
        for name, vias in ("large", VIAS), ("small", VIAS // 4):
            write_cds(folder, name, vias)
            write_laker(folder, name, 12 * vias)

    folder = bench.generated("tech", fill)

    def files(name, suffix):
        return [folder / f"{name}.{kind}" for kind in suffix]

    def read_tech(name, vias):
        display, tech = files(name, ("drf", "tf"))
        result = bench.ours("library", "work", "--dbu", "1000", "read-tech", "--display", display, "--tech", tech,
                            "list", "--layers")
        bench.check(result.output.count("\n") == LAYERS and "m999 drawing 999/0" in result.output,
                    f"{tech} was read as {result.output[:500]}")
        return result

    def evaluate(name):
        display, tech = files(name, ("drf", "tf"))
        return bench.ours("library", "work", "--dbu", "1000", "eval", display, "eval", tech)

    def read_laker(name):
        display, tech = files(name, ("dsp", "ltf"))
        result = bench.ours("read-laker", "--display", display, "--tech", tech, "list", "--layers")
        bench.check(result.output.count("\n") == LAYERS, f"{tech} was read as {result.output[:500]}")
        return result

    large, small = folder / "large.tf", folder / "small.tf"
    megabytes = large.stat().st_size / 1e6
    wc = bench.measure("wc", large)
    ours = read_tech("large", VIAS)
    bench.row("read-tech", ours, "wc", wc, note=f"{megabytes:.0f} MB, {megabytes / ours.seconds:.0f} MB/s")
    bench.row("read-tech", ours, "a quarter of it", read_tech("small", VIAS // 4), ratio=5)
    bench.row("eval", evaluate("large"), "a quarter of it", evaluate("small"), ratio=5)
    laker_megabytes = (folder / "large.ltf").stat().st_size / 1e6
    bench.row("read-laker", read_laker("large"), "a quarter of it", read_laker("small"), ratio=5,
              note=f"{laker_megabytes:.0f} MB")
