/*
 * Wraps translators that combine shapes, compare layouts or import error reports as steps. Each
 * step resolves names through the context or the database and hands cell views, names and layer
 * numbers to a translator object that lives for one run. Boolean and Compare reject unfit options
 * in `check`, which has no context and so touches no library. Failure takes several ways out: an
 * exception, an error that is reported, or `context.failed`, which Compare sets from the number of
 * differences and ReadCalibre from an aborted parse.
 */
#include "host/steps.h"

#include "libcpp/cpp_exception.h"
#include "translators/verify/io_Boolean.h"
#include "translators/verify/io_CalibreIn.h"
#include "translators/verify/io_Compare.h"
#include "translators/verify/io_HercIn.h"

#include <QThread>

#include <cmath>
#include <ostream>

namespace host {
namespace {

struct Boolean : Step {
    io_Boolean::Operation operation = io_Boolean::And;
    std::string cell, view = "layout", layer, out;
    std::optional<std::string> layer2, cell2, view2, outCell, outView;
    bool hierarchical = true;
    bool trapezoids = false;
    std::optional<double> size;

    void declare(Arguments& arguments) override
    {
        arguments.choice("OP", operation,
                         {{"and", io_Boolean::And},
                          {"or", io_Boolean::Or2},
                          {"merge", io_Boolean::Or1},
                          {"not", io_Boolean::Not2},
                          {"invert", io_Boolean::Not1},
                          {"xor", io_Boolean::Xor},
                          {"size", io_Boolean::Size},
                          {"over-under", io_Boolean::OverUnderSize},
                          {"touching", io_Boolean::SelectTouch},
                          {"overlapping", io_Boolean::SelectOverlap},
                          {"abutting", io_Boolean::SelectAbut}},
                         "the operation; merge, invert, size and over-under read one layer");
        arguments.required("--layer", layer,
                           "the first layer, as NAME:PURPOSE or a stream pair such as 68/20");
        arguments.option("--layer2", layer2, "the second layer");
        arguments.required("--out", out, "the layer that the result is added to; it is made if need be");
        arguments.option("--cell", cell, "the cell; by default the only top cell");
        arguments.option("--view", view, "its view");
        arguments.option("--cell2", cell2, "the cell of the second layer; by default the same");
        arguments.option("--view2", view2, "the view of the second layer; by default the same");
        arguments.option("--out-cell", outCell,
                         "the cell of the result, made if need be; by default the same");
        arguments.option("--out-view", outView, "the view of the result; by default the same");
        arguments.flag("--hierarchical", hierarchical, "take in the cells below");
        arguments.flag("--trapezoids", trapezoids, "cut the result into trapezoids");
        arguments.option("--size", size, "grow the result by so many user units, or shrink it when negative");
    }

    void check() const override
    {
        const bool isSizing = operation == io_Boolean::Size || operation == io_Boolean::OverUnderSize;
        // Or1 and Not1 are the one-layer forms of merge and invert; Or2 and Not2 take two layers.
        const bool readsOneLayer = isSizing || operation == io_Boolean::Or1 || operation == io_Boolean::Not1;
        // Equality catches both mistakes. For "size" with --layer2 both sides are true, and for
        // "and" without it both are false; the message is then chosen by `readsOneLayer`.
        if (readsOneLayer == layer2.has_value())
            throw UsageError(readsOneLayer ? "boolean: this operation takes no --layer2"
                                           : "boolean: this operation needs --layer2");
        // A size that is given must be finite whatever the operation, so that neither nan nor inf
        // gets through. One that is left out is refused only for the two sizing operations.
        if (size ? !std::isfinite(*size) : isSizing)
            throw UsageError("boolean: this operation needs a number for --size");
    }

    void run(Context& context) override
    {
        cdb::cellView& first = context.cellView(cell, view);
        // The default is the name of the view already found, not `cell`, which is empty when the
        // only top cell was chosen. The result's cell below follows the same rule.
        cdb::cellView& second = context.cellView(cell2.value_or(first.cellName()), view2.value_or(view));
        const int firstLayer = context.layer(layer);
        // `check` has made sure that -1, for no second layer, occurs only with operations that
        // read one layer.
        const int secondLayer = layer2 ? context.layer(*layer2) : -1;
        cdb::cellView* result =
            context.library().dbOpenCellView(outCell.value_or(first.cellName()), outView.value_or(view), 'a');
        if (!result)
            cppThrow("--out-cell and --out-view must not be empty\n");
        // The count is compared with its earlier value, not with 0, because errors from before
        // this call would otherwise hide the warning below.
        const size_t errorsBefore = context.errorCount();
        // The size goes over as a flag and a value, so --size 0 can be told from no size at all.
        // The output layer is looked up with `true`, which lets it be created.
        const bool isWritten =
            io_Boolean(&first, &second, result)
                .run(short(firstLayer), short(secondLayer), short(context.layer(out, true)), operation,
                     hierarchical, trapezoids, size.has_value(), size.value_or(0));
        // A failure has said why already.
        if (!isWritten && context.errorCount() == errorsBefore)
            db::warn("boolean wrote no result; the operation gives nothing on these layers\n");
    }
};

/// LIB/CELL/VIEW. The name of the cell may hold slashes.
struct ViewPath {
    // Splits at the outermost slashes: std/INV/X1/layout gives the library std, the cell INV/X1
    // and the view layout. Text with one slash or none has `first` equal to `last` and throws.
    explicit ViewPath(const std::string& text)
    {
        const size_t first = text.find('/');
        const size_t last = text.rfind('/');
        if (first == last)
            throw UsageError("compare: " + text + " is not LIB/CELL/VIEW");
        lib = text.substr(0, first);
        cell = text.substr(first + 1, last - first - 1);
        view = text.substr(last + 1);
    }

    std::string lib, cell, view;
};

/// Whether each layer of `from` has the same number in `to`, or one that `to` leaves free.
bool numbersAgree(const cdb::techFile& from, const cdb::techFile& to)
{
    for (int layer = 0; layer < from.numLayers(); ++layer) {
        const char* name = from.getLayerName(layer);
        // A number without a name is a free slot and has nothing to compare.
        if (!*name)
            continue;
        const int there = to.getLayerNum(name, from.getLayerPurpose(layer));
        // Suppose M1:drawing is 5 in `from`. If `to` has it as 7, the numbers clash. If `to` lacks
        // it, 5 must be unnamed there, or shapes of two different layers would be compared as one.
        if (there >= 0 ? there != layer : *to.getLayerName(layer) != '\0')
            return false;
    }
    return true;
}

/// Whether the flat compare, which goes by numbers, means the same layers and lengths in both libraries.
bool numberAlike(const cdb::library& a, const cdb::library& b)
{
    // Units count as much as layers: a coordinate of 1000 is one user unit at 1000 database units
    // each, but half of one at 2000.
    return numbersAgree(*a.tech(), *b.tech()) && numbersAgree(*b.tech(), *a.tech()) &&
           a.dbuPerUU() == b.dbuPerUU() && a.userUnits == b.userUnits;
}

struct Compare : Step {
    // Both compare calls receive this as their last argument, so the order of the names, which
    // makes them 0, 1 and 2, must stay.
    enum Marked { Neither, First, Second };

    std::string firstPath, secondPath;
    bool flat = false;
    std::optional<std::string> layer, out;
    bool hierarchical = true;
    bool warnCounts = false;
    int threads = QThread::idealThreadCount();
    std::optional<double> tileWidth, tileHeight;
    Marked marked = First;

    void declare(Arguments& arguments) override
    {
        arguments.required("FIRST", firstPath, "a cell view, as LIB/CELL/VIEW");
        arguments.required("SECOND", secondPath, "the other one");
        arguments.flag("--flat", flat, "compare whole layers on one thread, not tile by tile");
        arguments.option("--layer", layer, "a layer of the first library; by default all layers");
        arguments.flag("--hierarchical", hierarchical, "take in the cells below");
        arguments.flag("--warn-counts", warnCounts, "with --flat, warn of different numbers of shapes");
        arguments.option("--threads", threads, "threads that work on the tiles");
        arguments.option("--tile-width", tileWidth, "in user units; by default tiles hold 10000 shapes");
        arguments.option("--tile-height", tileHeight, "in user units; by default the width");
        arguments.choice("--mark", marked, {{"first", First}, {"second", Second}, {"none", Neither}},
                         "the view that gets a marker for each difference");
        arguments.option("--out", out, "the layer of the markers, made if need be; by default marker:system");
    }

    void check() const override
    {
        // The temporary object is built only for the exception that its constructor throws on a
        // malformed path.
        for (const std::string& path : {firstPath, secondPath})
            ViewPath{path};
        // Written as `!(x > 0)` so that nan is refused too, which `x <= 0` would let through.
        // Sizes that are left out count as 1 and pass.
        if (threads < 1 || !(tileWidth.value_or(1) > 0) || !(tileHeight.value_or(1) > 0))
            throw UsageError("compare: --threads, --tile-width and --tile-height must be above 0");
    }

    void run(Context& context) override
    {
        const ViewPath a(firstPath), b(secondPath);
        // Only the flat compare needs this, as it matches layers by number. `libraryOf` throws
        // first if either library is unknown.
        if (flat && !numberAlike(libraryOf(a), libraryOf(b)))
            cppThrow("--flat needs libraries with the same units and layer numbers\n");
        // The name is resolved in the first library and never created there; -1 stands for all
        // layers.
        const short compared = layer ? layerIn(libraryOf(a), *layer, false, context) : short(-1);
        // --out is resolved in the library of the view that gets the markers, since numbers may
        // differ between the two. With --mark none it is not looked up at all, so no layer is made
        // for nothing.
        const short markers = out && marked != Neither
                                  ? layerIn(libraryOf(marked == First ? a : b), *out, true, context)
                                  : short(cdb::Layer::Markers);
        // Each tile size stands in for the other. With only --tile-height 50, both are 50; with
        // only --tile-width 20, the height below becomes 20. With neither, the width is 0, and
        // `width == 0` asks for automatic tiles. `check` keeps a given size from being 0.
        const double width = tileWidth.value_or(tileHeight.value_or(0));

        io_Compare compare;
        const int differences =
            flat ? compare.compareCells(a.lib.c_str(), a.cell.c_str(), a.view.c_str(), b.lib.c_str(),
                                        b.cell.c_str(), b.view.c_str(), compared, hierarchical, warnCounts,
                                        markers, marked)
                 : compare.compareCells2(a.lib.c_str(), a.cell.c_str(), a.view.c_str(), b.lib.c_str(),
                                         b.cell.c_str(), b.view.c_str(), compared, hierarchical, warnCounts,
                                         threads, width == 0, width, tileHeight.value_or(width), markers,
                                         marked);
        context.out << cppFormat("differences=%d\n", differences);
        // Equal areas may be drawn with different numbers of shapes, which the tiled compare calls an error.
        context.errorsAreHarmless = differences == 0;
        // Set after the comparison has returned, so differences fail the step even when no error
        // was reported.
        context.failed = differences != 0;
    }

    static cdb::library& libraryOf(const ViewPath& path)
    {
        cdb::library* lib = db::getLibByName(path.lib);
        if (!lib)
            cppThrow(cppFormat("Unknown library %s\n", path.lib.c_str()));
        return *lib;
    }

    // The context is taken by value on purpose: `setLibrary` then changes only this copy, and the
    // caller's current library stays as it was.
    static short layerIn(cdb::library& lib, const std::string& text, bool create, Context context)
    {
        context.setLibrary(lib);
        return short(context.layer(text, create));
    }
};

// Holds the arguments that both report readers share. It leaves `run` to the derived steps, which
// differ in their reader and in how they detect failure.
struct ReadReport : Step {
    std::string file, cell, view = "layout";

    void declare(Arguments& arguments) override
    {
        arguments.required("FILE", file, "the report");
        arguments.option("--cell", cell,
                         "the cell that gets the markers, made if need be; by default the only "
                         "top cell");
        arguments.option("--view", view, "its view");
    }

    template <class Reader>
    Reader open(Context& context) const
    {
        // Without --cell the context finds the top cell and its name is used. A given name is
        // passed on without a lookup, because that cell may not exist yet.
        return Reader(QString::fromStdString(file), context.library().libName(),
                      cell.empty() ? context.cellView(cell, view).cellName() : cell.c_str(), view.c_str());
    }
};

struct ReadCalibre : ReadReport {
    void run(Context& context) override
    {
        auto reader = open<io_CalibreIn>(context);
        reader.parse();
        // The reader must stay alive past `parse`, since only afterwards can it tell whether it
        // was aborted.
        context.failed = reader.isAborted();
    }
};

struct ReadHerc : ReadReport {
    void run(Context& context) override { open<io_HercIn>(context).parse(); }
};

} // namespace

void addVerifySteps(StepTable& table)
{
    table.add<Boolean>("boolean", "Combines, sizes or selects the shapes of layers");
    table.add<Compare>("compare", "Compares two layouts and marks their differences");
    table.add<ReadCalibre>("read-calibre", "Reads a Calibre ASCII results database into markers");
    table.add<ReadHerc>("read-herc", "Reads a DRC error report of tables into markers");
}

} // namespace host
