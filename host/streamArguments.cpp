/*
 * Declares and checks the arguments that the stream readers and writers share. `declare` binds
 * each option to a member, `check` rejects values that make no sense, and a step reads the members
 * when it runs. Both structs hold a `CellMapArgument`, which keeps the raw --cell-map texts;
 * `split` cuts them up afresh whenever `records` is called. `outputLayer` needs a context to look
 * up a layer, so it is not part of `check`.
 */
#include "host/streamArguments.h"

namespace host {

void CellMapArgument::declare(Arguments& arguments)
{
    arguments.repeated("--cell-map", entries,
                       "LIB/CELL/VIEW=NAME: the cell view that NAME in the file stands for");
}

// The parts returned point into `entry`, so the caller's string must outlive them. For
// std/INV/X1/layout=INV_X1 the slashes used are those at 3 and 10, which gives std, INV/X1, layout
// and INV_X1.
std::array<std::string_view, 4> CellMapArgument::split(std::string_view entry)
{
    const size_t equals = entry.find('=');
    // Slashes are sought only before the first equals sign, so NAME may itself hold slashes or
    // equals signs.
    const std::string_view path = entry.substr(0, equals);
    const size_t first = path.find('/');
    const size_t last = path.rfind('/');
    // `first` equals `last` for a single slash and also for none, when both are `npos`.
    if (equals == std::string_view::npos || equals + 1 == entry.size() || first == last)
        throw UsageError("--cell-map: " + std::string(entry) + " is not LIB/CELL/VIEW=NAME");
    return {path.substr(0, first), path.substr(first + 1, last - first - 1), path.substr(last + 1),
            entry.substr(equals + 1)};
}

void StreamReadArguments::declare(Arguments& arguments)
{
    using io::Duplicates;
    using io::NameCase;
    arguments.required("FILE", file, "the file to read");
    arguments.option("--view", view, "the view that receives each cell");
    arguments.choice("--case", nameCase,
                     {{"keep", NameCase::Keep}, {"upper", NameCase::Upper}, {"lower", NameCase::Lower}},
                     "the case of names and texts");
    arguments.option("--scale", scale, "a factor for all coordinates and sizes");
    arguments.choice("--paths", paths,
                     {{"keep", gdsPathConv::KeepPaths},
                      {"segments", gdsPathConv::ToSegments},
                      {"rectangles", gdsPathConv::ToRectangles}},
                     "what becomes of a path of two points along an axis");
    arguments.choice(
        "--duplicates", duplicates,
        {{"overwrite", Duplicates::Overwrite}, {"ignore", Duplicates::Ignore}, {"merge", Duplicates::Merge}},
        "what to do with a cell that exists");
    arguments.option("--net-attr", netAttr, "the property that names a shape's net; -1 for none");
    arguments.option("--device-attr", deviceAttr, "the property that names a shape's device; -1 for none");
    arguments.option("--inst-attr", instAttr, "the property that names an instance; -1 for none");
    arguments.flag("--report-cells", reportCells, "name each cell as it is read");
    cellMap.declare(arguments);
}

void StreamReadArguments::check() const
{
    if (scale <= 0)
        throw UsageError("--scale must be above 0");
    // The list is dropped: it is built only so that a malformed entry throws here and not in the
    // middle of a run.
    cellMap.records();
}

void StreamWriteArguments::declare(Arguments& arguments)
{
    arguments.required("FILE", file, "the file to write");
    arguments.option("--cells", cells,
                     "the cells to write, separated by commas; all when left out. A cell not found is an "
                     "error, and those found are written");
    arguments.option("--views", views, "of each cell, the first of these views that it has is written");
    arguments.flag("--children", children, "also write the cells below those that are named");
    arguments.option("--layer", layer, "all, visible, or one layer as NAME:PURPOSE or 68/20");
    arguments.flag("--vias-as-cells", viasAsCells, "place a cell for each via, rather than its boxes");
    arguments.flag("--segments-as-paths", segmentsAsPaths, "write segments as paths, rather than as areas");
    arguments.flag("--report-cells", reportCells, "name each cell as it is written");
    cellMap.declare(arguments);
}

void StreamWriteArguments::check() const
{
    cellMap.records();
}

short StreamWriteArguments::outputLayer(Context& context) const
{
    // The two words are compared first, so `context.layer` is asked only about a single layer.
    if (layer == "all")
        return io::allLayers;
    return layer == "visible" ? io::visibleLayers : static_cast<short>(context.layer(layer));
}

} // namespace host
