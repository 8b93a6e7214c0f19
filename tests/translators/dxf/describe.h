#pragma once

#include "tests/support/support.h"

namespace test {

/// An object in the words of describe.py.
inline std::string describe(const cdb::dbObj& object, const cdb::techFile& tech)
{
    using namespace cdb;
    const auto at = [](Point point) { return cppFormat(" %d %d", point.x, point.y); };
    const auto box = [&](PointSpan points) {
        return at(Rect::around(points).lowerLeft()) + at(Rect::around(points).upperRight());
    };
    std::string layer = std::string(" ") + tech.getLayerName(object.layer());
    if (std::ranges::any_of(layer, [](unsigned char c) { return c > 127; }))
        layer = " ?";

    switch (object.kind()) {
    case ObjKind::Inst:
    case ObjKind::Array: {
        // A grid as the steps of its repeated directions, in the parent's coordinates.
        const auto& placed = static_cast<const inst&>(object);
        const Grid& grid = placed.grid();
        Strings steps;
        if (grid.columns > 1)
            steps.push_back(cppFormat(" %dx(%d,0)", grid.columns, grid.columnPitch));
        if (grid.rows > 1)
            steps.push_back(cppFormat(" %dx(0,%d)", grid.rows, grid.rowPitch));
        std::ranges::sort(steps);
        std::string line = "insert " + (placed.cellName() + at(placed.origin())) +
                           cppFormat(" %d %.3f", placed.orient(), placed.magnification());
        for (const std::string& step : steps)
            line += step;
        return line;
    }
    case ObjKind::Label: {
        const auto& text = static_cast<const label&>(object);
        return "label" + at(text.origin()) +
               cppFormat(" %d %.3f %d", text.orient(), text.height(), int(text.align()));
    }
    case ObjKind::Line:
        return "line" + at(static_cast<const line&>(object).points().front()) +
               at(static_cast<const line&>(object).points().back()) + layer;
    case ObjKind::Ellipse: {
        const auto& curve = static_cast<const ellipse&>(object);
        return "ellipse" + at(curve.origin()) + at({curve.xRadius(), curve.yRadius()}) + layer;
    }
    case ObjKind::Arc: {
        const auto& curve = static_cast<const arc&>(object);
        return "arc" + at(curve.origin()) +
               cppFormat(" %d %.3f %.3f", curve.xRadius(), curve.startAngle(), curve.spanAngle()) + layer;
    }
    case ObjKind::Path:
        return "path" + box(static_cast<const path&>(object).points()) +
               cppFormat(" %d", static_cast<const path&>(object).width()) + layer;
    default:
        return "polygon" + box(object.bBox().corners()) + layer;
    }
}

/// Every object of a library, sorted.
inline Strings describe(const cdb::library& lib)
{
    Strings lines;
    for (const cdb::cellView* view : lib.cellViews()) {
        for (const cdb::lpp* objects : view->getLppList()) {
            for (const cdb::dbObj* object : *objects)
                lines.push_back(view->cellName() + (" " + describe(*object, *lib.tech())));
        }
    }
    std::ranges::sort(lines);
    return lines;
}

/// What ezdxf finds in a drawing, sorted.
inline Strings describeWithEzdxf(const std::string& file, const std::string& option = "")
{
    const Outcome outcome =
        runProgram({"/usr/bin/python3", sourcePath("tests/translators/dxf/describe.py"), file, option});
    EXPECT_THAT(outcome, Succeeds());
    const auto found = cppSplit(outcome.out, "\n");
    Strings lines(found.begin(), found.end());
    std::ranges::sort(lines);
    return lines;
}

} // namespace test
