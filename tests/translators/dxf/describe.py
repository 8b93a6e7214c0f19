"""Prints what ezdxf finds in a drawing, a line per entity, reduced to what a layout holds of it.

    describe.py FILE [--audit]

The lines are those of `describe` in describe.h, at 1000 database units per drawing unit. With --audit, anything
that ezdxf's audit finds wrong with the file is printed too, and each layer that entities use but the table lacks.
"""

import math
import sys

import ezdxf
from ezdxf import recover
from ezdxf.lldxf.encoding import decode_dxf_unicode
from ezdxf.lldxf.validator import is_valid_layer_name
from ezdxf.math import OCS, Vec3


def dbu(value):
    return int(math.copysign(math.floor(abs(value * 1000) + 0.5), value))


def turns(degrees):
    return round(degrees / 90) % 4 if abs(degrees - 90 * round(degrees / 90)) < 1e-4 else 0


def turned(vector, quarter_turns):
    x, y = vector
    for _ in range(quarter_turns):
        x, y = -y, x
    return x, y


# The orientation codes of a layout by the images of the unit vectors x and y: 0 to 3 turn counter-clockwise,
# 4 to 7 first mirror about the X axis and then turn.
ORIENTATIONS = {(turned((1, 0), t), turned((0, sign), t)): t + (4 if sign < 0 else 0)
                for t in range(4) for sign in (1, -1)}


def in_drawing(ocs, vector):
    """A vector of an entity's own coordinate system in the drawing's, rounded to whole numbers."""
    x, y, _ = ocs.to_wcs((*vector, 0))
    return round(x), round(y)


def orientation(ocs, x_image, y_image):
    return ORIENTATIONS[in_drawing(ocs, x_image), in_drawing(ocs, y_image)]


def placement(entity):
    """The orientation, magnification and grid steps of an INSERT, which scales first and then turns, all in
    its own coordinate system."""
    dxf, ocs = entity.dxf, entity.ocs()
    quarter_turns = turns(dxf.rotation % 360)
    x_sign, y_sign = math.copysign(1, dxf.xscale), math.copysign(1, dxf.yscale)
    orient = orientation(ocs, turned((x_sign, 0), quarter_turns), turned((0, y_sign), quarter_turns))
    # The grid turns with the insert, but is neither mirrored nor scaled.
    columns, rows = max(dxf.column_count, 1), max(dxf.row_count, 1)
    steps = [f"{count}x({dx},{dy})" for count, (dx, dy) in
             ((columns, in_drawing(ocs, turned((dbu(dxf.column_spacing), 0), quarter_turns))),
              (rows, in_drawing(ocs, turned((0, dbu(dxf.row_spacing)), quarter_turns)))) if count > 1]
    return orient, f"{abs(dxf.xscale):.3f}", *sorted(steps)


def box(points):
    xs, ys = zip(*points)
    return min(xs), min(ys), max(xs), max(ys)


def polyline(entity, at):
    # The vertices of a flat polyline lie at its elevation in its own coordinate system.
    ocs = entity.ocs()
    if entity.dxftype() == "LWPOLYLINE":
        vertices = list(entity.get_points("xyb"))
        start, end = entity[-1][2:4]
        width, closed = end or start or entity.dxf.const_width, entity.closed
        height = entity.dxf.elevation
    else:
        vertices = [(*v.dxf.location.vec2, v.dxf.bulge) for v in entity.vertices if v.dxf.flags & 192 != 128]
        width, closed = entity.dxf.default_end_width or entity.dxf.default_start_width, entity.is_closed
        height = entity.dxf.elevation.z
        if not entity.is_2d_polyline:
            ocs, height = OCS(), 0
    points = [at(ocs.to_wcs((x, y, height))) for x, y, _ in vertices]
    if width and [vertex[2] for vertex in vertices] == [1, 1]:
        centre = [a + int((b - a) / 2) for a, b in zip(*points)]
        return "ellipse", *centre, dbu(width), dbu(width)
    if closed and not width:
        return "polygon", *box(points)
    return None if closed and len(points) == 2 else ("path", *box(points), dbu(width))


def shape(entity, at):
    kind, dxf = entity.dxftype(), entity.dxf
    if kind == "LINE":
        return "line", *at(dxf.start), *at(dxf.end)
    if kind == "CIRCLE":
        return "ellipse", *at(entity.ocs().to_wcs(dxf.center)), dbu(dxf.radius), dbu(dxf.radius)
    if kind == "ELLIPSE":
        x, y = dbu(abs(dxf.major_axis.x)), dbu(abs(dxf.major_axis.y))
        radii = (x, int(x * dxf.ratio + 1e-9)) if x > y else (int(y * dxf.ratio + 1e-9), y)
        return "ellipse", *at(dxf.center), *radii
    if kind == "ARC":
        # An arc runs counter-clockwise in its own coordinate system, which may be seen from below.
        centre = entity.ocs().to_wcs(dxf.center)
        start, end = (entity.start_point - centre).angle_deg, (entity.end_point - centre).angle_deg
        if entity.ocs().uz.z < 0:
            start, end = end, start
        if entity.ocs().transform:
            start %= 360
        else:
            start = dxf.start_angle
        return "arc", *at(centre), dbu(dxf.radius), f"{start:.3f}", f"{(end - start) % 360:.3f}"
    if kind == "SOLID":
        return "polygon", *box([at(corner) for corner in entity.wcs_vertices()])
    return polyline(entity, at) if kind in ("LWPOLYLINE", "POLYLINE") else None


def describe(entity, base):
    def at(point):
        return dbu(point[0] - base[0]), dbu(point[1] - base[1])

    kind, dxf = entity.dxftype(), entity.dxf
    if kind == "INSERT":
        return "insert", dxf.name, *at(entity.ocs().to_wcs(dxf.insert)), *placement(entity)
    if kind == "TEXT":
        align = 2 if dxf.halign > 2 else 3 * dxf.halign + min(3 - dxf.valign, 2)
        quarter_turns = turns(dxf.rotation % 360)
        orient = orientation(entity.ocs(), turned((1, 0), quarter_turns), turned((0, 1), quarter_turns))
        return "label", *at(entity.ocs().to_wcs(dxf.insert)), orient, f"{dxf.height:.3f}", align
    if kind == "MTEXT":
        row, column = divmod(dxf.attachment_point - 1, 3)
        return "label", *at(dxf.insert), turns(entity.get_rotation()), f"{dxf.char_height:.3f}", 3 * column + row
    fields = shape(entity, at)
    # ezdxf decodes names, while a layout keeps their bytes.
    return fields and (*fields, dxf.layer if dxf.layer.isascii() else "?")


if "--audit" in sys.argv:
    drawing = ezdxf.readfile(sys.argv[1])
    auditor = drawing.audit()
    # dxflib's fixed OBJECTS section names no owners, which ezdxf fills in.
    fixes = [fix for fix in auditor.fixes if fix.code != ezdxf.audit.AuditError.INVALID_OWNER_HANDLE]
    # A name stands in the codepage, with \U+XXXX for the characters outside it. ezdxf decodes those in the
    # layer table, but checks an entity's layer undecoded.
    errors = [error for error in auditor.errors if error.code != ezdxf.audit.AuditError.INVALID_LAYER_NAME or
              not is_valid_layer_name(decode_dxf_unicode(error.data))]
    for finding in errors + fixes:
        print("audit:", finding.message)
    # DXF lets an entity name a layer that its table lacks, but not every reader copes.
    defined = {layer.dxf.name.lower() for layer in drawing.layers}
    for name in sorted({entity.dxf.layer for block in drawing.blocks for entity in block}):
        if name.lower() not in defined:
            print("audit: undefined layer", name)
else:
    drawing, _ = recover.readfile(sys.argv[1])

for block in drawing.blocks:
    # The entities of the model space and of the current paper space stand in the drawing itself.
    cell = "TOP" if block.name.lower() in ("*model_space", "*paper_space") else block.name
    for entity in block:
        if fields := describe(entity, block.block.dxf.base_point):
            print(cell, *fields)
