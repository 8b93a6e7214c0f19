// The LEF reader's entry, and the units, property definitions, vias and non-default rules.
#include "translators/lefdef/io_LefIn.h"

#include "translators/common/progress.h"

using namespace LefDefParser;

// The options are stored first because the callbacks that run inside the read take them from the
// member.
void io_LefIn::parse(bool gzip, bool genLabels, double labelSize, bool labelAllShapes, bool metLayers)
{
    m_labels = {genLabels, labelSize, labelAllShapes, metLayers};
    // Only a file that cannot be opened or unzipped ends here. After a parser error the views are
    // still updated below, since macros read before the error remain in the library.
    if (!read("LEF", gzip, [this](const Input& input) { return lefrRead(input, *this); }))
        return;
    for (cdb::cellView* view : library().cellViews()) {
        if (!view->noOptimise)
            view->update();
    }
    if (appWindow())
        io::processEvents();
}

void io_LefIn::parseBusBitChars(const std::string& characters)
{
    library().lefBusBitChars = characters;
}

void io_LefIn::parseUnits(const lefiUnits& units)
{
    // Takes over the file's units only when they are finer than the library's. With a library at
    // 1000, a LEF of 2000 raises it to 2000; with a library at 2000, a LEF of 1000 changes
    // nothing, and 0.5 micron still becomes 1000 units.
    cdb::library& lib = library();
    int lefUnits = 1000;
    if (units.databaseName != "MICRONS") {
        // A wrong unit name does not end the callback: the comparison below goes on with 1000,
        // whatever number the file gave.
        db::error("Bad units type %s, using default 1000\n", units.databaseName.c_str());
    } else if (units.databaseNumber < 1 || !dbFits(units.databaseNumber)) {
        return db::error("%sBad LEF UNITS DATABASE MICRONS %.15g, library %s keeps its %d database units per "
                         "micron\n",
                         position().c_str(), units.databaseNumber, lib.libName(), lib.dbuPerUU());
    } else {
        lefUnits = dbTruncate(units.databaseNumber);
    }

    // Distances convert with the library's units, so they land at their size whether or not it takes these.
    const int libraryUnits = lib.dbuPerUU();
    // Equal units are recorded here and then leave by the next test, which lets only finer ones
    // through.
    if (lefUnits == libraryUnits)
        lib.setLefUnits(lefUnits);
    if (lefUnits <= libraryUnits)
        return;
    // A library that cannot take them says why it keeps its own.
    if (!lib.setDbuPerUU(lefUnits))
        return;
    // `libraryUnits` was taken before the change, so the message shows the old value beside the
    // new one.
    db::warn("LEF UNITS %d greater than library dbuPerUU %d, setting library to LEF UNITS\n", lefUnits,
             libraryUnits);
    lib.setLefUnits(lefUnits);
}

void io_LefIn::parsePropBegin()
{
    db::info("PROPERTYDEFINITIONS\n");
}

void io_LefIn::parseProp(const lefiProp& property)
{
    // A missing range prints as 0 to 0 and a missing number as 0; the hasrange and hasnum lines
    // tell these from real zeros.
    const auto [left, right] = property.range.value_or(std::pair(0.0, 0.0));
    db::msgNoPrompt("LEF PROPERTY definition:\n");
    db::msgNoPrompt("prop string = %s\n", property.string.value_or("").c_str());
    db::msgNoPrompt("prop type = %s\n", property.propType.c_str());
    db::msgNoPrompt("prop name = %s\n", property.propName.c_str());
    db::msgNoPrompt("datatype = %c\n", property.dataType);
    db::msgNoPrompt("hasnum = %d\n", property.number.has_value());
    db::msgNoPrompt("hasrange = %d\n", property.range.has_value());
    db::msgNoPrompt("hasstring = %d\n", property.dataType == 'Q');
    db::msgNoPrompt("hasnamemap = %d\n", property.dataType == 'N');
    db::msgNoPrompt("number = %f\n", property.number.value_or(0));
    db::msgNoPrompt("left = %f\n", left);
    db::msgNoPrompt("right = %f\n", right);
}

void io_LefIn::parsePropEnd()
{
    db::info("END PROPERTYDEFINITIONS\n");
}

void io_LefIn::parseVia(const lefiVia& record)
{
    addVia(record, {});
}

// Serves both the file's own vias, with an empty rule name, and those inside a non-default rule.
// The first via of a name wins, and a later one is dropped whole.
void io_LefIn::addVia(const lefiVia& record, std::string_view ruleName)
{
    const char* name = record.name.c_str();
    if (library().getViaByName(name))
        return db::warnNoPrompt("Via %s already exists in library - ignored.\n", name);
    // Neither message stops the via: one without layers is still added, so that its name can be
    // found.
    if (record.layers.empty())
        db::errorNoPrompt("Via %s has no layers!\n", name);
    else if (record.layers.size() > 3)
        db::warnNoPrompt("Via %s has %zu layers!\n", name, record.layers.size());

    cdb::via via(name);
    // A via inside a non-default rule is never a default via, even when its record says so.
    via.setViaDefault(record.isDefault && ruleName.empty());
    via.resistance = record.resistance;
    via.ruleName = ruleName;
    // The layer is looked up once per rectangle, so a layer that lists none is neither added to
    // the via nor created in the technology.
    for (const lefiVia::Layer& layer : record.layers) {
        for (const lefiBox& box : layer.rects)
            via.addViaLayer(layerOf(layer.name, "net"), {toDbu(box.from), toDbu(box.to)});
    }
    // The via is added only when complete. If a layer number or a distance throws above, the
    // library gets no half-built via.
    library().addVia(std::move(via));
}

void io_LefIn::parseNonDef(const lefiNonDefault& record)
{
    cdb::nonDefRule& rule = *library().createNonDefRule(record.name);
    for (const lefiNonDefault::Layer& layer : record.layers) {
        rule.layers.push_back({layerOf(layer.name, "net"), toDbu(layer.width), toDbu(layer.diagWidth),
                               toDbu(layer.spacing), toDbu(layer.wireExtension)});
    }
    // A via whose name the library already holds is skipped in addVia, so it keeps its earlier
    // rule name, or none.
    for (const lefiVia& via : record.vias)
        addVia(via, record.name);
}
