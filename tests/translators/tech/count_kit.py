#!/usr/bin/env python3
"""Counts, straight from the files of a process kit, what a reader of its technology must store.

    count_kit.py DISPLAY TECHNOLOGY [LAYER_MAP]

It shares nothing with the reader: it cuts the files into nested lists of its own and prints one figure a
line. The figures in the tests of the real kits come from here.
"""
import re
import sys

# Layer names that the editor keeps for its own use: rows for them make no layer.
RESERVED = set("""Unrouted Row Group Cannotoccupy hardFence softFence y0 y1 y2 y3 y4 y5 y6 y7 y8 y9 designFlow
stretch edgeLayer changedLayer unset unknown spike hiz resist drive supply wire pin text device border snap
align prBoundary instance annotate marker select grid axis hilite background""".split())

TYPES = {"metal": "routing", "cut": "cut", "poly": "poly", "diff": "diffusion", "nwell": "well",
         "pwell": "well", "well": "well", "nimp": "implant", "pimp": "implant", "ndiff": "implant",
         "pdiff": "implant"}


def lists(path):
    """The file as a nested list of words, without its comments."""
    text = open(path, encoding="latin-1").read()
    text = re.sub(r'"[^"\n]*"|;[^\n]*', lambda m: m.group(0) if m.group(0)[0] == '"' else "", text)
    top = []
    stack = [top]
    for token in re.findall(r'"[^"\n]*"|[()]|[^\s()]+', text):
        if token == "(":
            stack[-1].append([])
            stack.append(stack[-1][-1])
        elif token == ")":
            if len(stack) > 1:
                stack.pop()
        else:
            stack[-1].append(token)
    return top


def sections(tree, name):
    """Every list that follows the word `name`, however deep."""
    found = []
    for i, item in enumerate(tree):
        if isinstance(item, list):
            found += sections(item, name)
        elif item == name and i + 1 < len(tree) and isinstance(tree[i + 1], list):
            found.append(tree[i + 1])
    return found


def rows(tree, name):
    return [row for section in sections(tree, name) for row in section if isinstance(row, list)]


def number(word):
    try:
        return float(word)
    except (TypeError, ValueError):
        return None


def unquote(word):
    return word.strip('"')


def main(display, technology, layer_map=None):
    drf = lists(display)
    tf = lists(technology)
    figures = {}

    colours = {row[1] for row in rows(drf, "drDefineColor") if len(row) >= 5 and row[0] == "display"}
    packets = {row[1]: row[4] for row in rows(drf, "drDefinePacket") if len(row) >= 6 and row[0] == "display"}
    stipples = {row[1] for row in rows(drf, "drDefineStipple")
                if len(row) >= 3 and row[0] == "display" and isinstance(row[2], list)}
    figures["colours"] = len(colours)
    figures["stipples"] = len(stipples)
    figures["packets"] = len(packets)

    displays = [row for row in rows(tf, "techDisplays") if len(row) == 8 and row[0] not in RESERVED]
    layers = {(row[0], row[1]) for row in displays}
    figures["display rows"] = len(displays)
    figures["display rows without their packet"] = sum(row[2] not in packets for row in displays)
    figures["layers with a colour"] = sum(row[2] in packets and packets[row[2]] in colours for row in displays)

    pairs = set()
    if layer_map:
        for line in open(layer_map, encoding="latin-1"):
            fields = line.split("#")[0].split(";")[0].split()
            if len(fields) == 4 and fields[2].isdigit() and fields[3].isdigit():
                pairs.add(tuple(fields))
                layers.add((fields[0], fields[1]))
    figures["stream pairs"] = len(pairs)
    figures["layers"] = len(layers)

    functions = [row for row in rows(tf, "functions") if len(row) >= 2]
    figures["functions"] = len(functions)
    figures["typed functions"] = sum(unquote(row[1]) in TYPES for row in functions)

    rules = {"minWidth": 0, "minSpacing": 0, "minArea": 0}
    for row in rows(tf, "spacings"):
        if len(row) == 3 and row[0] in rules and number(row[2]) is not None:
            rules[row[0]] += 1
    figures.update({"one-layer " + name: count for name, count in rules.items()})
    figures["two-layer rules"] = sum(
        len(row) == 4 and number(row[3]) is not None or len(row) == 4 and isinstance(row[3], list)
        for name in ("orderedSpacings", "spacings") for row in rows(tf, name))

    figures["vias"] = len(rows(tf, "standardViaDefs"))
    grids = [row[0] for row in rows(tf, "mfgGridResolution") if row and number(row[0]) is not None]
    figures["manufacturing grid"] = grids[-1] if grids else "none"

    for name, value in figures.items():
        print(f"{name}: {value}")


if __name__ == "__main__":
    main(*sys.argv[1:])
