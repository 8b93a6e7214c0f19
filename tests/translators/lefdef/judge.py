"""Has KLayout read LEF and DEF files, and compare them or stream them out.

    klayout -b -r judge.py -rd first=FILES [-rd NAME=VALUE]...

FILES are LEF files and then perhaps a DEF file, between commas. Without further variables they are only read.

    second=FILES    compare with these: placements, and each layer by XOR; prints the differences, or "same"
    foreign=1       read as KLayout does by default: a macro that has a FOREIGN is that cell, placed at its
                    offset, and only the others are drawn from the LEF
    gds=FILE        write the design on the stream layers of `map`, with the cells of the GDSII file `cells`
                    or else with the macros' own shapes
"""

from collections import Counter

import pya


def load(files):
    *lefs, last = files.split(",")
    options = pya.LoadLayoutOptions()
    config = options.lefdef_config
    config.dbu = 0.001
    config.lef_files = lefs
    config.read_lef_with_def = False
    config.via_cellname_prefix = "via:"
    config.macro_resolution_mode = 0 if "foreign" in globals() else 1
    if "cells" in globals():
        config.macro_resolution_mode = 2
        config.macro_layout_files = [cells]
    options.lefdef_config = config
    layout = pya.Layout()
    layout.read(last, options)
    return layout


def contents(layout):
    """The placements of all cells, and the shapes by cell and layer with those of their vias.

    Each cell loses its instances of other cells and then has its vias flattened into it, all within KLayout,
    since a routed design has millions of vias."""
    cells = [cell for cell in layout.each_cell() if not cell.name.startswith("via:")]
    placements = Counter()
    for cell in cells:
        others = [instance for instance in cell.each_inst() if not instance.cell.name.startswith("via:")]
        placements.update((cell.name, instance.cell.name, str(instance.trans)) for instance in others)
        for instance in others:
            instance.delete()
    for cell in cells:
        cell.flatten(False)
    shapes = {(cell.name, layout.get_info(index).name): pya.Region(cell.shapes(index))
              for cell in cells for index in layout.layer_indexes()}
    return placements, shapes


def differences(a, b):
    (placed_a, shapes_a), (placed_b, shapes_b) = contents(a), contents(b)
    if not any(not region.is_empty() for region in shapes_a.values()):
        yield "the first has no shapes"
    for placement in (placed_a - placed_b) + (placed_b - placed_a):
        yield f"placed in only one: {placement}"
    for key in sorted(shapes_a.keys() | shapes_b.keys()):
        xor = shapes_a.get(key, pya.Region()) ^ shapes_b.get(key, pya.Region())
        if not xor.is_empty():
            yield f"{key}: XOR of area {xor.area()} within {xor.bbox()}"


def stream_out(layout):
    """Each line of the map is a layer, a purpose, a stream layer and a datatype."""
    suffixes = {"net": "", "pin": ".PIN", "boundary": ".OBS"}
    with open(globals()["map"]) as lines:
        rows = [line.split() for line in lines if line.strip() and not line.startswith(";")]
    pairs = {name + suffixes[purpose]: (int(layer), int(datatype)) for name, purpose, layer, datatype in rows}
    for index in layout.layer_indexes():
        name = layout.get_info(index).name
        if name in pairs:
            layout.set_info(index, pya.LayerInfo(*pairs[name]))
        elif name:
            layout.clear_layer(index)
    layout.write(gds)


design = load(first)
if "second" in globals():
    found = list(differences(design, load(second)))
    print("\n".join(found[:20] + [f"{len(found)} differences"]) if found else "same")
if "gds" in globals():
    stream_out(design)
