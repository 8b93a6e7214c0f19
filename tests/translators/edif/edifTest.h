// What the tests of the EDIF reader and writer share.
#pragma once

#include "libcpp/cpp_exception.h"
#include "tests/support/support.h"
#include "translators/edif/io_EdifIn.h"

#include <sstream>

// Runs EDIF text through the reader and turns what it leaves in the database into lists of
// strings, so that a test can compare a whole cell view at once and see the differing line when it
// fails.
class EdifTest : public test::DbTest {
protected:
    using Strings = test::Strings;

    void read(std::string_view text, bool useFileUnits = true)
    {
        // The reader takes a path, so the text goes through a file, and a new reader for each call
        // carries nothing over from an earlier one.
        io_EdifIn().read(QString::fromStdString(writeFile("in.edf", text)), useFileUnits);
    }

    static std::string design()
    {
        return test::readFile(test::sourcePath("tests/translators/edif/design.edf"));
    }

    /// Starts afresh with the libraries that design.edf takes from its host.
    static void openHostLibraries()
    {
        // The libraries are closed first, so the views made below start empty even if a test has
        // already filled libraries of the same names.
        db::closeLibs();
        db::createLib("basic")->dbOpenCellView("ipin", "symbol", 'a')->dbAddProp("type", "pin");
        cdb::cellView& resistor = *db::createLib("parts-1")->dbOpenCellView("res!", "symbol", 'a');
        addPin(resistor, "+");
        addPin(resistor, "-");
    }

    static cdb::pin* addPin(cdb::cellView& view, std::string_view name)
    {
        return view.dbCreatePin(name, view.dbCreateNet(name), db_PinDirection::Inout);
    }

    /// Throws when the cell view is missing.
    static cdb::cellView& find(const char* libName, const char* cell, const char* viewName)
    {
        // Of the two steps here it is the view lookup that is checked; the cell's name goes along
        // to say what was missing.
        cdb::cellView* found = db::createLib(libName)->dbFindCellViewByName(cell, viewName);
        cppCheckPointer(found, cell);
        return *found;
    }

    static std::string propertiesOf(const cdb::dbObj& object)
    {
        std::ostringstream text;
        // Fifteen digits keep apart values that the stream's default of six would print alike, yet
        // still show 0.1 as 0.1.
        text.precision(15);
        for (const cdb::dbProp& property : object.dbGetPropList())
            std::visit([&](const auto& value) { text << ' ' << property.name << '=' << value; },
                       property.value);
        return text.str();
    }

    /// A line for each pin, instance and net.
    static Strings circuitOf(const cdb::cellView& view)
    {
        Strings lines;
        for (const cdb::pin* pin : view.pins())
            lines.push_back(
                cppFormat("pin %s %s%s", pin->name(), pin->getDirStr(), propertiesOf(*pin).c_str()));
        for (const cdb::inst* each : view.insts()) {
            // A question mark after the cell name marks an instance that has no master, so an
            // unbound reference cannot pass for a bound one.
            lines.push_back(cppFormat("inst %s %s/%s%s %d,%d o%d%s", each->name(), each->libName(),
                                      each->cellName(), each->getMaster() ? "" : "?", each->origin().x,
                                      each->origin().y, each->orient(), propertiesOf(*each).c_str()));
        }
        for (const cdb::net* net : view.nets()) {
            lines.push_back(std::string("net ") + net->name());
            // Terminals are appended to the net's own line, so a net without any stays as the bare
            // "net" and its name.
            for (const cdb::instPin* terminal : net->instPins())
                lines.back() += cppFormat(" %s.%s", terminal->getInst()->name(), terminal->name());
        }
        return lines;
    }

    /// A line for each shape of a layer: its kind, its box or what else places it, and its net.
    static Strings shapesOf(const cdb::cellView& view, int layer)
    {
        Strings lines;
        for (const cdb::shape* shape : view.shapes(layer)) {
            const cdb::Rect box = shape->bBox();
            std::string line =
                cppFormat("%s %d,%d %d,%d", shape->typeName(), box.left, box.bottom, box.right, box.top);
            if (shape->kind() == cdb::ObjKind::Arc) {
                const auto& arc = static_cast<const cdb::arc&>(*shape);
                // Adding 0.0 turns a negative zero into plain zero, which would otherwise print as
                // -0. The sign forced on the span parts the two angles: a quarter from zero reads
                // 0+90.
                line = cppFormat("arc %d,%d r%d %g%+g", arc.origin().x, arc.origin().y, arc.xRadius(),
                                 arc.startAngle() + 0.0, arc.spanAngle());
            } else if (shape->kind() == cdb::ObjKind::Label) {
                const auto& label = static_cast<const cdb::label&>(*shape);
                line = cppFormat("'%s' %d,%d o%d a%d", label.theLabel(), box.left, box.bottom, label.orient(),
                                 static_cast<int>(label.align()));
            }
            lines.push_back(shape->getNet() ? line + " on " + shape->getNet()->name() : line);
        }
        return lines;
    }
};
