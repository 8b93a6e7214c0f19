/*
 * Adds the steps that choose the current library and list what the database holds. `library` puts
 * its choice into the shared Context, where the steps after it find it, so it has to stand before
 * the steps that are to use that library. `list` changes nothing: it writes a line for each cell
 * view of all open libraries, or for each named layer of the current one, to `context.out`.
 */
#include "host/steps.h"

#include <ostream>

namespace host {
namespace {

struct Library : Step {
    std::string name;
    // Unset leaves the units alone: a new library keeps its default, and an open one keeps what it
    // has.
    std::optional<int> dbu;

    void declare(Arguments& arguments) override
    {
        arguments.required("NAME", name, "the library");
        arguments.option("--dbu", dbu,
                         "database units per micron; a new library has 1000. What the library holds is "
                         "rescaled; units that cannot hold it exactly are refused");
    }

    void check() const override
    {
        // `value_or(1)` lets an absent `--dbu` pass, while 0 and -5 are refused.
        if (name.empty() || dbu.value_or(1) <= 0)
            throw UsageError("library: NAME must not be empty, and --dbu must be above 0");
    }

    void run(Context& context) override
    {
        // Names count their case, so a slip of it would make a new, empty library in place of the one read.
        if (!db::getLibByName(name)) {
            // This only warns, and the library is made all the same: `Std` beside an open `std`
            // leaves both open. The search has to come before `createLib`, or the new library
            // would match its own name.
            for (const cdb::library* lib : *db::m_libs) {
                if (cppIsEqualNoCase(lib->libName(), name))
                    db::warn(
                        "Library %s is new and empty; the open library %s differs from it only in case\n",
                        name.c_str(), lib->libName());
            }
        }
        // Reached for a library that is already open too, so `createLib` must hand back the
        // existing one in that case.
        context.setLibrary(*db::createLib(name));
        // Has to follow `setLibrary`, or the units of the library that was current before would be
        // changed.
        if (dbu)
            context.library().setDbuPerUU(*dbu);
    }
};

struct List : Step {
    bool layers = false;

    void declare(Arguments& arguments) override
    {
        arguments.flag("--layers", layers,
                       "list the current library's layers instead: NAME PURPOSE PAIRS TYPE WIDTH SPACING");
    }

    void run(Context& context) override
    {
        if (layers)
            listLayers(context.library(), context.out);
        else
            listCellViews(context.out);
    }

    // Names come from files, so their bytes reach a terminal only as cppPrintable shows them.
    static void listCellViews(std::ostream& out)
    {
        for (const cdb::library* lib : *db::m_libs) {
            for (const cdb::cellView* view : lib->cellViews()) {
                // Via instances are counted as shapes: 10 shapes and 2 vias give `shapes=12`.
                out << cppFormat("%s %s %s shapes=%zu insts=%zu nets=%zu pins=%zu\n",
                                 cppPrintable(lib->libName()).c_str(), cppPrintable(view->cellName()).c_str(),
                                 cppPrintable(view->viewName()).c_str(),
                                 view->getNumShapes() + view->getNumViaInsts(), view->getNumInsts(),
                                 view->getNumNets(), view->getNumPins());
            }
        }
    }

    static void listLayers(const cdb::library& lib, std::ostream& out)
    {
        // Indexed by the number of the layer's type, so the names must keep the order of that
        // enum, and a type added there needs a name here.
        static constexpr const char* typeNames[] = {"cut",  "masterslice", "routing", "boundary",
                                                    "pin",  "overlap",     "well",    "diffusion",
                                                    "poly", "implant",     "other"};
        const cdb::techFile& tech = *lib.tech();
        for (int layer = 0; layer < tech.numLayers(); ++layer) {
            // An entry with an empty name gets no line, so fewer lines than `numLayers()` may
            // appear.
            if (!*tech.getLayerName(layer))
                continue;
            // A layer can have several pairs, which are joined as in `68/20,68/21`. One without
            // any shows `-`, so the column is never empty.
            std::string pairs;
            // The casts show the numbers as unsigned 16-bit values; one stored as -1 would appear
            // as 65535.
            for (const cdb::GdsPair pair : tech.getLayerGDSPair(layer))
                pairs += cppFormat("%s%u/%u", pairs.empty() ? "" : ",", uint16_t(pair.layer),
                                   uint16_t(pair.datatype));
            const cdb::Layer& record = tech.layerTable(layer);
            out << cppFormat(
                "%s %s %s type=%s width=%d spacing=%d\n", cppPrintable(tech.getLayerName(layer)).c_str(),
                cppPrintable(tech.getLayerPurpose(layer)).c_str(), pairs.empty() ? "-" : pairs.c_str(),
                typeNames[static_cast<size_t>(record.type)], record.width, record.spacing);
        }
    }
};

} // namespace

void addLibrarySteps(StepTable& table)
{
    table.add<Library>("library", "Makes a library the current one, creating it if need be");
    table.add<List>("list", "Lists the cell views of every library, or the layers");
}

} // namespace host
