/*
 * Writes databases as EDIF and checks the text, the reports, or what the reader makes of the file.
 * Most tests are round trips: a database is read or built, written, closed and read again, and
 * both states are turned into lists of lines that must agree. The lines of the text are checked
 * where the form matters, such as identifiers, the order of definitions, scales and numbers.
 * Designs from yosys are compared with its own JSON as well, so an error that the reader and the
 * writer share would still show.
 */
#include "tests/translators/edif/edifTest.h"
#include "translators/edif/io_EdifOut.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <filesystem>

using namespace testing;

namespace {

// Adds the steps of a round trip to the shared fixture: writing to a string, picking lines out of
// it, describing the whole open database, and building small hierarchies.
struct EdifOut : EdifTest {
    // Calls the writer directly and returns the text of the file. The view is schematic in all
    // calls, and the file is the same each time, so a later call replaces the earlier output.
    // `externals` names libraries, separated by blanks, that are referred to rather than defined.
    std::string write(const char* libName, const char* cell, const char* externals = "")
    {
        io_EdifOut().write(libName, cell, "schematic", QString::fromStdString(tempPath("out.edf")),
                           externals);
        return test::readFile(tempPath("out.edf"));
    }

    // Lets two outputs be compared that were written at different moments. The text must contain a
    // time stamp, since erase() throws when the search finds none.
    static std::string withoutTimeStamp(std::string text)
    {
        const size_t stamp = text.find("(timestamp ");
        // Erases up to the closing bracket but not the bracket itself, which stays in both texts
        // and does no harm to the comparison.
        return text.erase(stamp, text.find(')', stamp) - stamp);
    }

    /// The lines that begin with one of `starts`, without their indentation.
    static Strings linesOf(const std::string& text, const Strings& starts)
    {
        Strings lines;
        for (const std::string_view line : cppSplit(text, "\n")) {
            // The starts are plain prefixes, so "(view" selects viewRef lines as well, and "(cell"
            // would select a line that begins with cellRef.
            if (std::ranges::any_of(starts,
                                    [&](const auto& start) { return cppTrim(line).starts_with(start); }))
                lines.emplace_back(cppTrim(line));
        }
        return lines;
    }

    /// A line for each library, layer and cell view, and for each object in the views, in the order of the
    /// lines. Views are known by their kind, as the file has only one name for them.
    static Strings databaseOf()
    {
        Strings lines;
        for (const cdb::library* lib : *db::m_libs) {
            lines.push_back(cppFormat("%s %d %d", lib->libName(), lib->dbuPerUU(), lib->userUnits));
            const cdb::techFile& tech = *lib->tech();
            for (int layer = 0; layer < tech.numLayers(); ++layer) {
                const cdb::Layer& record = tech.layerTable(layer);
                lines.push_back(cppFormat("%s layer %d %s/%s %d,%d,%d %d", lib->libName(), layer,
                                          tech.getLayerName(layer), tech.getLayerPurpose(layer),
                                          record.color.red, record.color.green, record.color.blue,
                                          record.visible));
            }
            for (const cdb::cellView* view : lib->cellViews()) {
                // The kind stands in for the view name because a symbol called sym in one file
                // comes back as symbol from the next, and the two should compare as equal.
                const std::string name =
                    cppFormat("%s/%s/%s ", lib->libName(), view->cellName(),
                              view->viewKind() == cdb::ViewKind::Symbol ? "symbol" : "schematic");
                lines.push_back(name + std::to_string(view->userUnits) + propertiesOf(*view));
                for (const std::string& line : circuitOf(*view))
                    lines.push_back(name + line);
                for (const cdb::lpp* objects : view->getLppList()) {
                    // The layer number is put before each shape, so a shape that moves to another
                    // layer counts as a difference.
                    for (const std::string& shape : shapesOf(*view, objects->layer()))
                        lines.push_back(name + std::to_string(objects->layer()) + ' ' + shape);
                }
            }
        }
        // The order of libraries and cells can change in a round trip, and
        // std::ranges::set_difference needs sorted input. Equal lines are kept, so the number of
        // identical objects is compared too.
        std::ranges::sort(lines);
        return lines;
    }

    /// Places a cell, which is given a symbol, in the schematic of another; both are named as LIB/CELL.
    static cdb::inst* place(std::string_view parent, std::string_view child, std::string_view name = {})
    {
        // Opens a view for appending and makes the library and the view if they are not there.
        // Repeated calls can therefore add to one schematic, and a cell can be a parent in one
        // call and a child in another.
        const auto open = [](std::string_view path, const char* viewName) {
            return db::createLib(cppSplit(path, "/")[0])
                ->dbOpenCellView(cppSplit(path, "/")[1], viewName, 'a');
        };
        // The parent always gets a schematic and the child a symbol. Tests use the returned
        // instance to reach the symbol through getMaster(), or to add properties.
        return open(parent, "schematic")
            ->dbCreateInst(open(child, "symbol")->masterName(), {}, R0, 1.0, name);
    }
};

TEST_F(EdifOut, WrittenAndReadAgainADesignIsTheSame)
{
    // Collects the parts of the design that must survive. The name of the stage's symbol is a
    // parameter because the file calls it sym, and after the round trip it is found as symbol.
    const auto contentsNow = [](const char* stageSymbol) {
        const cdb::cellView& nand = find("gates", "nand2", "symbol");
        const cdb::cellView& stage = find("chip", "stage/a", "schematic");
        Strings wires = shapesOf(stage, cdb::Layer::Wires);
        // The label that begins with 'a( is dropped on both sides, so the comparison says nothing
        // about it.
        std::erase_if(wires, [](const std::string& line) { return line.starts_with("'a("); });
        return std::vector{test::namesOf(nand.lib()->cells()),
                           test::namesOf(stage.lib()->cells()),
                           circuitOf(nand),
                           shapesOf(nand, cdb::Layer::Devices),
                           Strings{propertiesOf(nand)},
                           circuitOf(find("chip", "stage/a", stageSymbol)),
                           circuitOf(stage),
                           wires};
    };
    // Covers both host libraries as externals, one of them, and none. A library that is not named
    // as external is defined in the written file.
    for (const char* externals : {"parts-1 basic", "parts-1", ""}) {
        openHostLibraries();
        read(design());
        const auto before = contentsNow("sym");
        const std::string file = tempPath("out.edf");
        ASSERT_THAT(
            test::runSteps({"library", "chip", "write-edif", file, "--cell", "top", "--external", externals}),
            test::Succeeds());

        // Opens the host's libraries afresh, so what is found afterwards comes from them and the
        // written file, not from the first read.
        openHostLibraries();
        read(test::readFile(file));
        EXPECT_EQ(contentsNow("symbol"), before) << externals;
        // A cell that is only a schematic comes back as one view.
        EXPECT_EQ(db::getLibByName("chip")->dbFindCellByName("top")->cellViews().size(), 1U);
        EXPECT_THAT(circuitOf(find("chip", "top", "schematic")),
                    ElementsAre("pin in INPUT", "inst first chip/stage/a 0,0 o0",
                                "inst second chip/stage/a 200,0 o4", "net in first.D[1]",
                                "net IN first.Q second.D[0]"));
        const cdb::library& gates = *db::getLibByName("gates");
        // The reader scales colours by a factor that depends on the design name, so the writer has
        // to state values that give the same colour after scaling.
        EXPECT_EQ(gates.tech()->layerTable(gates.tech()->getLayerNum("note 1", "drawing")).color,
                  (cdb::Color{40, 20, 255}));
        EXPECT_EQ(std::pair(gates.dbuPerUU(), gates.userUnits), std::pair(160, 1));
    }
    EXPECT_THAT(errors, IsEmpty());
    EXPECT_THAT(warnings, IsEmpty());
}

// Reading and writing once may change the form of a file, but from then on nothing may change:
// neither the database that is read back nor the text that is written from it.
TEST_F(EdifOut, AReadAndAWriteAreAFixpoint)
{
    // In the styles of several editors: wrapped lines, figure groups of their own, arrays and pin instances.
    const struct {
        const char* fixture;
        const char* libName;
        const char* top;
        const char* externals;
        /// Shows that the first read has found what the style is about.
        const char* read;
    } cases[] = {
        {"wrapped.edf", "DESIGNS", "SCHEMATIC1", "parts-1 basic",
         "DESIGNS/SCHEMATIC1/schematic pin DATA_IN INPUT"},
        {"grouped.edf", "cells", "top", "parts-1 basic", "cells/and2/symbol 0 arc 30,0 r30 -90+180"},
        {"design.edf", "chip", "top", "parts-1 basic",
         "chip/stage/a/schematic inst PIN0 basic/ipin 200,100 o2 use=pin pinName=Q"},
        {"graphic.edf", "sheets", "top", "parts-1 basic",
         "sheets/frame/schematic inst logo sheets/gnd 10500,300 o0"},
    };
    for (const auto& c : cases) {
        // The libraries are opened anew before both reads, so the two databases start from the
        // same state and differ just by the files.
        openHostLibraries();
        read(test::readFile(test::sourcePath(std::string("tests/translators/edif/") + c.fixture)));
        const Strings first = databaseOf();
        EXPECT_THAT(first, Contains(c.read));
        const std::string written = write(c.libName, c.top, c.externals);
        openHostLibraries();
        read(written);
        const Strings second = databaseOf();
        Strings lost, gained;
        // Two differences are taken because each shows one direction: lines that the round trip
        // lost, and lines that it added. A changed object appears once in both.
        std::ranges::set_difference(first, second, std::back_inserter(lost));
        std::ranges::set_difference(second, first, std::back_inserter(gained));
        EXPECT_THAT(lost, IsEmpty()) << c.fixture;
        EXPECT_THAT(gained, IsEmpty()) << c.fixture;
        // The second file is written from the database that was read back. Apart from the time it
        // must repeat the first one character for character.
        EXPECT_EQ(withoutTimeStamp(write(c.libName, c.top, c.externals)), withoutTimeStamp(written))
            << c.fixture;
    }
}

// The reader has to tell symbols, drawings and netlists apart by what the views hold. Here the
// same cells are read under many view names and with the symbol before or after its use.
TEST_F(EdifOut, EachViewIsWrittenAsTheKindThatItWasRead)
{
    // A view name says nothing of the kind: files call drawings "symbol" and symbols "1".
    const auto cellsWith = [](const std::string& graphic, const std::string& netlist,
                              const std::string& symbol, bool isSymbolFirst) {
        const std::string inv =
            "(cell inv (view " + symbol +
            " (viewType SCHEMATIC) (interface (port A (direction INPUT)) (port Y (direction "
            "OUTPUT)) (symbol (figure BORDER (rectangle (pt 0 0) (pt 20 20)))"
            " (portImplementation A (connectLocation (figure pin (dot (pt 0 10)))))))))";
        const std::string drawings =
            "(cell gnd (view " + graphic +
            " (viewType GRAPHIC) (interface) (contents"
            " (boundingBox (rectangle (pt -100 -200) (pt 100 0)))"
            " (figure BORDER (path (pointList (pt 0 0) (pt 0 -100))))"
            " (commentGraphics (annotate (stringDisplay \"GND\" (display TITLE (origin (pt 0 -210)))))))))"
            "(cell frame (view " +
            graphic +
            " (viewType GRAPHIC) (interface) (contents"
            " (figure BORDER (path (pointList (pt 100 100) (pt 900 100))))"
            " (instance logo (viewRef " +
            graphic + " (cellRef gnd)) (transform (origin (pt 800 50)))))))";
        // The gate places inv, so when the symbol comes last this reference is read before the
        // cell that it names.
        const std::string gate = "(cell buf (view " + netlist +
                                 " (viewType NETLIST) (interface (port A) (port Y)) (contents"
                                 " (instance u (viewRef " +
                                 symbol +
                                 " (cellRef inv)))"
                                 " (net A (joined (portRef A) (portRef A (instanceRef u)))))))";
        const std::string top = "(cell top (view schematic (viewType SCHEMATIC)"
                                " (interface (port IN (direction INPUT))) (contents"
                                " (instance F (viewRef " +
                                graphic +
                                " (cellRef frame)))"
                                " (instance G (viewRef " +
                                graphic +
                                " (cellRef gnd)) (transform (origin (pt 10 20))))"
                                " (instance U (viewRef " +
                                symbol +
                                " (cellRef inv)) (transform (origin (pt 30 20))))"
                                " (instance B (viewRef " +
                                netlist +
                                " (cellRef buf)))"
                                " (portImplementation IN (connectLocation (figure pin (dot (pt 0 10)))))"
                                " (net IN (joined (portRef IN) (portRef A (instanceRef U)) (portRef A "
                                "(instanceRef B)))))))";
        // Just the place of inv changes between the two orders. The top stays last in both, as it
        // places the other cells.
        return "(edif kinds (library sheets (technology (numberDefinition)"
               " (figureGroup BORDER (color 0 0 100)) (figureGroup TITLE (color 0 100 0)))" +
               (isSymbolFirst ? inv + drawings + gate : drawings + gate + inv) + top + "))";
    };
    // Every order of the three names, and each name for all three kinds.
    std::vector<std::array<std::string, 3>> namings;
    // Must be in ascending order, since next_permutation runs from the present order to the last
    // one. From here it visits all six.
    std::array<std::string, 3> names = {"1", "schematic", "symbol"};
    do
        namings.push_back(names);
    while (std::ranges::next_permutation(names).found);
    // Three more namings give all kinds the same view name. With six permutations and two orders
    // of the cells that makes 18 round trips.
    for (const std::string& name : names)
        namings.push_back({name, name, name});
    for (const auto& names : namings) {
        for (const bool isSymbolFirst : {true, false}) {
            const std::string text = cellsWith(names[0], names[1], names[2], isSymbolFirst);
            const std::string label =
                names[0] + ' ' + names[1] + ' ' + names[2] + (isSymbolFirst ? " first" : "");
            db::closeLibs();
            read(text);
            const Strings first = databaseOf();
            // States the kinds outright, so a reader that mistook them the same way twice would be
            // noticed. The boundingBox lands on layer 4079, and BORDER and TITLE on 0 and 1 in the
            // order of their definitions. The netlist and the drawings are schematics here, and
            // inv is a symbol.
            EXPECT_THAT(
                first,
                IsSupersetOf(
                    {"sheets/gnd/schematic 4079 rectangle -100,-200 100,0",
                     "sheets/gnd/schematic 0 line 0,-100 0,0", "sheets/gnd/schematic 1 'GND' 0,-210 o0 a2",
                     "sheets/frame/schematic inst logo sheets/gnd 800,50 o0",
                     "sheets/frame/schematic 0 line 100,100 900,100", "sheets/inv/symbol pin A INPUT",
                     "sheets/inv/symbol pin Y OUTPUT", "sheets/inv/symbol 0 rectangle 0,0 20,20",
                     "sheets/buf/schematic net A u.A", "sheets/top/schematic net IN U.A B.A"}))
                << label;
            const std::string written = write("sheets", "top");
            db::closeLibs();
            read(written);
            const Strings second = databaseOf();
            Strings lost, gained;
            std::ranges::set_difference(first, second, std::back_inserter(lost));
            std::ranges::set_difference(second, first, std::back_inserter(gained));
            EXPECT_THAT(lost, IsEmpty()) << label;
            EXPECT_THAT(gained, IsEmpty()) << label;
        }
    }
    EXPECT_THAT(errors, IsEmpty());
}

// An arc in the database has a centre, a radius and angles, while EDIF gives three points. The
// points that were read must be written again exactly, or a second round trip would move the arc a
// little further.
TEST_F(EdifOut, AnArcIsWrittenThroughThePointsThatItWasReadThrough)
{
    // Its centre and radius are rounded, so points at its angles would lie off the file's grid points.
    const Strings arcs[] = {
        {"(pt 10000 -14000)", "(pt 15191 -14864)", "(pt 20000 -17000)"},
        {"(pt 20000 -17000)", "(pt 15191 -14864)", "(pt 10000 -14000)"},
        {"(pt 0 0)", "(pt 1 1)", "(pt 3 0)"},
        {"(pt -7 3)", "(pt 400 -9)", "(pt -6 4)"},
        {"(pt 0 0)", "(pt 10 10)", "(pt 0 0)"},
    };
    // The writer puts the keyword arc and each point on lines of their own, so the three lines
    // after the first arc are its points. Without an arc the list is empty, and the comparison
    // fails instead of reading past the end.
    const auto arcPointsOf = [](const std::string& text) {
        const Strings lines = linesOf(text, {"(arc", "(pt"});
        const auto arc = std::ranges::find(lines, "(arc");
        return arc == lines.end() ? Strings() : Strings(arc + 1, arc + 4);
    };
    for (const Strings& points : arcs) {
        db::closeLibs();
        // The cell is placed in top because the writer starts from a top cell and defines what it
        // reaches. A symbol that nothing placed would not be in the file.
        read("(edif d (library L (cell c (view symbol (viewType SCHEMATIC) (interface (symbol"
             " (figure device (openShape (curve (arc " +
             points[0] + points[1] + points[2] +
             "))))))))"
             " (cell top (view schematic (viewType SCHEMATIC) (contents"
             " (instance i (viewRef symbol (cellRef c))))))))");
        const std::string first = write("L", "top");
        EXPECT_EQ(arcPointsOf(first), points);
        db::closeLibs();
        read(first);
        // The points must also last through a second round trip, not just through the first write.
        EXPECT_EQ(withoutTimeStamp(write("L", "top")), withoutTimeStamp(first)) << points[0];
    }

    // An arc that was made from its centre and angles is written through its points at them.
    place("M/top", "M/c")->getMaster()->dbCreateArc({0, 0}, 100, 100, 0, 90, cdb::Layer::Devices);
    EXPECT_THAT(arcPointsOf(write("M", "top")), ElementsAre("(pt 100 0)", "(pt 71 71)", "(pt 0 100)"));
}

TEST_F(EdifOut, ANetlistThatYosysWritesComesBackWhole)
{
    // The two adders are instances of one module, so the netlist has a hierarchy as well as gates
    // from synthesis.
    const std::string source = writeFile("adder.v", R"(
        module fa(input a, b, ci, output s, co);
          assign s = a ^ b ^ ci, co = a & b | ci & (a ^ b);
        endmodule
        module top(input [1:0] x, y, output [2:0] z);
          wire c;
          fa low(x[0], y[0], 1'b0, z[0], c), high(x[1], y[1], c, z[1], z[2]);
        endmodule)");
    const std::string netlist = tempPath("netlist.edf");
    ASSERT_THAT(test::runProgram({"yosys", "-q", "-p",
                                  "read_verilog " + source + "; synth -top top; write_edif " + netlist}),
                test::Succeeds());
    // Describes the two modules of the design as they are in the database now. The lambda is
    // called once for each read, and the results are compared as a pair.
    const auto circuits = [] {
        return std::pair(
            circuitOf(find("DESIGN", "fa", "VIEW_NETLIST")),
            circuitOf(*db::getLibByName("DESIGN")->dbFindCellByName("top")->cellViews().front()));
    };

    // Its primitives are declared in an external library, which the file cannot fill.
    ASSERT_THAT(test::runSteps({"--quiet", "library", "LIB", "read-edif", netlist}), test::Succeeds());
    const auto before = circuits();
    // Makes sure that the synthesis left a circuit worth comparing, as two empty ones would be
    // equal too.
    EXPECT_THAT(before.first, SizeIs(Gt(8)));
    const std::string written = tempPath("written.edf");
    // The result of this step is not checked, since the writer reports the primitives, which have
    // no views. What counts is whether the file that it leaves can be read back with the same
    // circuit.
    test::runSteps({"library", "DESIGN", "write-edif", written, "--cell", "top", "--view", "VIEW_NETLIST",
                    "--external", "LIB"});
    db::closeLibs();
    ASSERT_THAT(test::runSteps({"--quiet", "library", "LIB", "read-edif", written}), test::Succeeds());
    EXPECT_EQ(circuits(), before);
}

/// The terminals that each net of a module joins, as "MODULE: CELL.PORT ...", with the bits of a port named
/// PORT[0], PORT[1] and so on. Constants are left out, and in yosys's JSON of a design a net is named by each
/// of its names, after " = ".
using test::Strings;

// Both sources of a design are brought into this form. `nets` must agree between them, while
// `named` on the database side has to be a part of the list from the JSON, where one net can have
// several names.
struct Connections {
    Strings nets;
    Strings named;
};

// Puts single blanks between the words and none at the ends, so equal lists give equal text. An
// empty list gives an empty string.
std::string joined(const Strings& words)
{
    std::string text;
    for (const std::string& word : words)
        text.append(text.empty() ? "" : " ").append(word);
    return text;
}

// Reads the connections as yosys itself knows them, which gives an expectation that does not
// depend on the EDIF reader. Terminals are gathered by net number within a module, then sorted and
// joined to one line.
Connections connectionsOfJson(const std::string& path)
{
    // A port of one bit keeps its plain name and a wider one gets its index, so bit 3 of a
    // four-bit q is q[3]. The names of nets are formed the same way.
    const auto bitName = [](const QString& name, qsizetype bit, qsizetype width) {
        return width == 1 ? name.toStdString() : cppFormat("%s[%d]", qUtf8Printable(name), int(bit));
    };
    Connections connections;
    const QJsonObject modules = QJsonDocument::fromJson(QByteArray::fromStdString(test::readFile(path)))
                                    .object()["modules"]
                                    .toObject();
    for (auto module = modules.begin(); module != modules.end(); ++module) {
        // Net numbers hold within one module, so both maps start empty for each.
        std::map<int, Strings> terminals;
        std::map<int, Strings> names;
        const QJsonObject cells = module->toObject()["cells"].toObject();
        for (auto cell = cells.begin(); cell != cells.end(); ++cell) {
            const QJsonObject ports = cell->toObject()["connections"].toObject();
            for (auto port = ports.begin(); port != ports.end(); ++port) {
                const QJsonArray bits = port->toArray();
                for (qsizetype bit = 0; bit < bits.size(); ++bit) {
                    // The JSON has a number for a net and a string for a constant bit. The test
                    // for a number is what leaves constants out.
                    if (bits[bit].isDouble())
                        terminals[bits[bit].toInt()].push_back(cell.key().toStdString() + '.' +
                                                               bitName(port.key(), bit, bits.size()));
                }
            }
        }
        const QJsonObject netNames = module->toObject()["netnames"].toObject();
        for (auto net = netNames.begin(); net != netNames.end(); ++net) {
            const QJsonArray bits = net->toObject()["bits"].toArray();
            // A constant bit is a string, for which toInt() gives 0, so its name is filed under 0
            // and is used only if a terminal has that number.
            for (qsizetype bit = 0; bit < bits.size(); ++bit)
                names[bits[bit].toInt()].push_back(bitName(net.key(), bit, bits.size()));
        }
        // Goes by the terminals, so a net that no cell is connected to gives no line, whatever
        // names it has.
        for (auto& [bit, onNet] : terminals) {
            // The order of the cells in the JSON must not matter, and connectionsOf() sorts in the
            // same way, which makes the lines comparable.
            std::ranges::sort(onNet);
            const std::string line = module.key().toStdString() + ": " + joined(onNet);
            connections.nets.push_back(line);
            for (const std::string& name : names[bit])
                connections.named.push_back(line + " = " + name);
        }
    }
    // Just `nets` needs an order, as it is compared for equality. `named` is used with IsSubsetOf,
    // which accepts any order.
    std::ranges::sort(connections.nets);
    return connections;
}

// The counterpart of connectionsOfJson() for a library in the database. It looks at the first view
// of each cell, so all cells of the library must have one.
Connections connectionsOf(const cdb::library& lib)
{
    Connections connections;
    for (const cdb::cell* cell : lib.cells()) {
        for (const cdb::net* net : cell->cellViews().front()->nets()) {
            Strings onNet;
            for (const cdb::instPin* terminal : net->instPins())
                onNet.push_back(std::string(terminal->getInst()->name()) + '.' + terminal->name());
            // In the EDIF netlist the constants are nets driven by instances named GND and VCC,
            // which the JSON does not have. Nets that hold a terminal of either are left out to
            // match.
            const bool isConstant = std::ranges::any_of(onNet, [](const std::string& key) {
                return key.starts_with("GND.") || key.starts_with("VCC.");
            });
            if (onNet.empty() || isConstant)
                continue;
            // Sorting comes before the line is built, so the order in which the file joined the
            // terminals has no influence.
            std::ranges::sort(onNet);
            const std::string line = std::string(cell->name()) + ": " + joined(onNet);
            connections.nets.push_back(line);
            // A net has one name in the database, hence one line here against possibly several in
            // the JSON.
            connections.named.push_back(line + " = " + net->name());
        }
    }
    std::ranges::sort(connections.nets);
    return connections;
}

// Reversed bits would still give a consistent round trip, so the bits are compared with those in
// yosys's own JSON. This is done after the first read and again after writing and reading.
TEST_F(EdifOut, ArrayMembersAreTheBitsThatYosysMeans)
{
    // yosys joins its net a[1] to (member a 2) of (array a 4), or of (array (rename a "a[3:0]") 4).
    const std::string source = writeFile("counters.v", R"(
        module counter(input clk, input en, output reg [3:0] q);
          always @(posedge clk) if (en) q <= q + 1;
        endmodule
        module top(input clk, input [1:0] en, output [3:0] a, output [3:0] b);
          counter c0(.clk(clk), .en(en[0]), .q(a)), c1(.clk(clk), .en(en[1]), .q(b));
        endmodule)");
    for (const char* arrays : {"", "-pvector bra"}) {
        const std::string netlist = tempPath("counters.edf");
        const std::string json = tempPath("counters.json");
        // One run of yosys writes both files, so the EDIF and the JSON describe the same
        // synthesised design with the same cell names.
        ASSERT_THAT(test::runProgram({"yosys", "-q", "-p",
                                      "read_verilog " + source + "; synth -top top; write_edif " + arrays +
                                          ' ' + netlist + "; write_json " + json}),
                    test::Succeeds());
        const Connections expected = connectionsOfJson(json);
        // Shows that the JSON was understood and that bits have their indices. If both sides were
        // empty, the comparisons below would pass without testing anything.
        ASSERT_THAT(expected.nets, Contains(HasSubstr(" c0.q[3]")));

        db::closeLibs();
        ASSERT_THAT(test::runSteps({"--quiet", "library", "LIB", "read-edif", netlist}), test::Succeeds());
        Connections read = connectionsOf(*db::getLibByName("DESIGN"));
        // With the bits counted from the wrong end, the terminal c0.q[0] would appear where
        // c0.q[3] belongs, and the lists would differ.
        EXPECT_EQ(read.nets, expected.nets) << arrays;
        EXPECT_THAT(read.named, IsSubsetOf(expected.named)) << arrays;

        // The primitives have no views, which the writer reports.
        const std::string written = tempPath("written.edf");
        // LIB stays external, so the written file refers to the primitives and does not define
        // them. The step before the next read therefore has to open LIB again.
        test::runSteps({"library", "DESIGN", "write-edif", written, "--cell", "top", "--view", "VIEW_NETLIST",
                        "--external", "LIB"});
        db::closeLibs();
        ASSERT_THAT(test::runSteps({"--quiet", "library", "LIB", "read-edif", written}), test::Succeeds());
        read = connectionsOf(*db::getLibByName("DESIGN"));
        EXPECT_EQ(read.nets, expected.nets) << arrays;
        EXPECT_THAT(read.named, IsSubsetOf(expected.named)) << arrays;
    }
}

// A reference needs its cell defined earlier in the file. The chain here is top, which places the
// pin cell port, whose own picture places arrow.
TEST_F(EdifOut, ADrawingIsWrittenAfterWhatItPlaces)
{
    // The walk does not enter the picture of a pin, which may be a drawing that places another.
    cdb::library& lib = *db::createLib("L");
    cdb::cellView& arrow = *lib.dbOpenCellView("arrow", "1", 'a');
    arrow.dbCreateLine(std::array{cdb::Point(0, 0), cdb::Point(10, 0)}, cdb::Layer::Devices);
    cdb::cellView& pin = *lib.dbOpenCellView("port", "1", 'a');
    // This property makes the cell a pin for the writer, whose walk through the hierarchy stops
    // there. The cell arrow must still be found and written.
    pin.dbAddProp("type", "pin");
    pin.dbCreateInst(arrow.masterName(), {}, R0, 1.0, "a");
    cdb::cellView& top = *lib.dbOpenCellView("top", "schematic", 'a');
    // The property pinName ties the instance to the pin A that is created next.
    top.dbCreateInst(pin.masterName(), {}, R0, 1.0, "P1")->dbAddProp("pinName", "A");
    top.dbCreatePin("A", top.dbCreateNet("A"), db_PinDirection::Input);
    lib.dbBindInstMasters();
    // The prefix "(view" brings the viewRef lines as well, so the list shows both the definitions
    // and their uses: arrow comes before port, and port before top. The view name 1 begins with a
    // digit, which an identifier may not, so it is written as &1 with the name beside it.
    EXPECT_THAT(linesOf(write("L", "top"), {"(cell", "(view"}),
                ElementsAre("(cell arrow (cellType GENERIC)", "(view (rename &1 \"1\") (viewType GRAPHIC)",
                            "(cell port (cellType GENERIC)", "(view (rename &1 \"1\") (viewType NETLIST)",
                            "(viewRef &1 (cellRef arrow (libraryRef L)))", "(cell top (cellType GENERIC)",
                            "(view schematic  (viewType SCHEMATIC)",
                            "(viewRef &1 (cellRef port (libraryRef L)))"));
    EXPECT_THAT(errors, IsEmpty());
}

// The master of the pin has no shapes, so nothing says where the pin is. The writer then uses the
// origin of the instance, which keeps the pin in place through a round trip.
TEST_F(EdifOut, APinInstanceThatNothingShowsIsDrawnAtItsOrigin)
{
    place("L/top", "L/leaf");
    cdb::cellView& top = find("L", "top", "schematic");
    cdb::cellView& pinMaster = *db::getLibByName("L")->dbOpenCellView("ipin", "symbol", 'a');
    pinMaster.dbAddProp("type", "pin");
    // The origin 30,40 is the point that the pin's dot must have in the file.
    top.dbCreateInst(pinMaster.masterName(), {30, 40}, R0, 1.0, "P1")->dbAddProp("pinName", "A");
    top.dbCreatePin("A", top.dbCreateNet("A"), db_PinDirection::Input);
    const std::string text = write("L", "top");
    EXPECT_THAT(linesOf(text, {"(figure pin", "(origin"}),
                ElementsAre("(origin (pt 0 0))", "(origin (pt 40 50))", "(figure pin (dot (pt 30 40)))",
                            "(origin (pt 30 40))"));
    db::closeLibs();
    read(text);
    // The dot comes back as a circle of radius 2 about 30,40, hence 28,38 to 32,42, and it is on
    // the net of the pin.
    EXPECT_THAT(shapesOf(find("L", "top", "schematic"), cdb::Layer::Pins),
                ElementsAre("ellipse 28,38 32,42 on A"));
}

// A name that is not a legal EDIF identifier is written as a rename, and all references must use
// the identifier chosen there. Definitions and references are checked side by side.
TEST_F(EdifOut, ReferencesUseTheIdentifiersOfTheDefinitions)
{
    openHostLibraries();
    read(design());
    // Other characters become underscores, with & in front where the identifier would begin with
    // one: + gives &_, and - would give the same, so it becomes &__1. Identifiers ignore case, so
    // IN clashes with in and becomes IN_1. Member 0 of A<1:0> is A<1>, and member 1 of D[1:0] is
    // D[0].
    EXPECT_THAT(linesOf(write("chip", "top", "parts-1"),
                        {"(external", "(cell", "(port", "(view", "(net", "(instance"}),
                IsSupersetOf({
                    "(external (rename parts_1 \"parts-1\")",
                    "(cell (rename res_ \"res!\") (cellType GENERIC)",
                    "(view symbol (viewType GRAPHIC)",
                    "(view symbol  (viewType SCHEMATIC)",
                    "(port (rename &_ \"+\") (direction INOUT))",
                    "(port (rename &__1 \"-\") (direction INOUT))",
                    "(port (array (rename A_1_0_ \"A<1:0>\") 2) (direction INPUT))",
                    "(port (array (rename D_1_0_ \"D[1:0]\") 2) (direction INPUT))",
                    "(viewRef symbol (cellRef res_ (libraryRef parts_1)))",
                    "(viewRef symbol (cellRef stage_a (libraryRef chip)))",
                    "(instance (rename I_1_ \"I<1>\")",
                    "(portRef (member A_1_0_ 0) (instanceRef I_1_))",
                    "(portRef (member D_1_0_ 1) (instanceRef second))",
                    "(portRef &__1 (instanceRef R1))",
                    "(net in",
                    "(net (rename IN_1 \"IN\")",
                }));
}

// Pins that are the bits of one bus, in order and without a gap, are written as one array port.
// Reading it back must give the same single pins.
TEST_F(EdifOut, TheBitsOfABusAreOneArray)
{
    const struct {
        // The bits may run down, as d[3] to d[0], or up, as d<0> and d<1>, and the array keeps
        // that direction in its name. With d[2] missing, d[3] and d[1] stay separate ports. Where
        // a pin d[1:0] exists already, the bits are not gathered into a second array of that name.
        Strings pins;
        Strings ports;
        /// A bus and its bits are the same signals.
        Strings readBack;
    } cases[] = {
        {{"d[3]", "d[2]", "d[1]", "d[0]"},
         {"(port (array (rename d_3_0_ \"d[3:0]\") 4) (direction INPUT))"},
         {}},
        {{"d<0>", "d<1>", "e"},
         {"(port (array (rename d_0_1_ \"d<0:1>\") 2) (direction INPUT))", "(port e (direction INPUT))"},
         {}},
        {{"d[3]", "d[1]"},
         {"(port (rename d_3_ \"d[3]\") (direction INPUT))",
          "(port (rename d_1_ \"d[1]\") (direction INPUT))"},
         {}},
        {{"d[1]", "d[0]", "d[1:0]"},
         {"(port (rename d_1_ \"d[1]\") (direction INPUT))",
          "(port (rename d_0_ \"d[0]\") (direction INPUT))",
          "(port (array (rename d_1_0_ \"d[1:0]\") 2) (direction INPUT))"},
         {"d[1]", "d[0]"}},
    };
    for (const auto& c : cases) {
        db::closeLibs();
        cdb::cellView& symbol = *place("L/top", "L/leaf")->getMaster();
        for (const std::string& name : c.pins)
            symbol.dbCreatePin(name, symbol.dbCreateNet(name), db_PinDirection::Input);
        const std::string text = write("L", "top");
        EXPECT_THAT(linesOf(text, {"(port "}), ElementsAreArray(c.ports)) << c.pins[0];
        db::closeLibs();
        read(text);
        // The names are compared in order, so the pins must also keep the sequence in which they
        // were made.
        EXPECT_EQ(test::namesOf(find("L", "leaf", "symbol").pins()), c.readBack.empty() ? c.pins : c.readBack)
            << c.pins[0];
    }
}

TEST_F(EdifOut, AnyNameSurvivesAndALegalOneStays)
{
    // A[1] would become A_1_, which is the legal name of another instance. That one keeps its name
    // and A[1] gets A_1__1. The text %37% is itself the escape for a percent sign, so it must be
    // escaped again or it would come back as %. Two instances may even share one name.
    const Strings names = {
        "A[1]", "A<1>", "A_1_", "twin", "twin", "7", "a \"b\"\n%37%", "\xC2\xB5", std::string(300, 'x')};
    for (const std::string& name : names)
        place("L/top", "L/leaf", name);
    const std::string text = write("L", "top");
    EXPECT_THAT(linesOf(text, {"(instance"}),
                IsSupersetOf({"(instance (rename A_1__1 \"A[1]\")", "(instance A_1_",
                              "(instance (rename &7 \"7\")", "(instance (rename twin_1 \"twin\")"}));
    db::closeLibs();
    read(text);
    // The order is compared as well, which tells the two twins and the other names apart without
    // relying on identifiers.
    EXPECT_EQ(test::namesOf(find("L", "top", "schematic").insts()), names);
}

// A reader needs a definition before the first reference to it. The order of libraries and cells
// is followed while the hierarchy grows, up to libraries that use each other and a cell that
// contains itself.
TEST_F(EdifOut, EachCellIsDefinedOnceAndBeforeItIsUsed)
{
    // Writes the present state and keeps the second word of each library and cell line. It is
    // called again after each change to the hierarchy below.
    const auto definitions = [&] {
        Strings names = linesOf(write("a", "top"), {"(library", "(cell"});
        for (std::string& line : names)
            line = cppSplit(line)[1];
        return names;
    };
    place("a/top", "z/leaf");
    place("a/top", "z/mid");
    place("z/mid", "z/leaf");
    // An ignored cell is still placed, so it needs a definition, but the walk does not go into its
    // schematic. That is why unused is absent from the list below.
    place("z/mid", "z/ignored")->getMaster()->dbAddProp("nlAction", "ignore");
    place("z/ignored", "z/unused");
    // A library without cells is written too, so that it is there after the file is read.
    db::createLib("B");
    EXPECT_THAT(definitions(), ElementsAre("B", "z", "leaf", "ignored", "mid", "a", "top"));
    EXPECT_THAT(warnings, IsEmpty());

    // Now z needs a cell of a, while a already needs cells of z. No order of whole libraries can
    // satisfy both.
    place("z/leaf", "a/low");
    // The library a is written in two parts: low before z, because leaf places it, and top after
    // z. The warning tells of the circle between the libraries.
    EXPECT_THAT(definitions(), ElementsAre("B", "a", "low", "z", "leaf", "ignored", "mid", "a", "top"));
    EXPECT_THAT(warnings, ElementsAre(HasSubstr("libraries use each other")));
    EXPECT_THAT(errors, IsEmpty());

    // An instance that is not bound needs only its library to have been opened.
    db::getLibByName("a")
        ->dbOpenCellView("low", "schematic", 'a')
        ->dbCreateInst({"z", "gone", "symbol"}, {}, R0, 1.0, "u");
    warnings.clear();
    // The new instance in a/low refers to the missing cell z/gone. No cell can be defined for it,
    // but z has to be known before a, so an empty z comes first.
    EXPECT_THAT(definitions(), ElementsAre("B", "z", "a", "low", "z", "leaf", "ignored", "mid", "a", "top"));
    EXPECT_THAT(warnings, SizeIs(2));
    EXPECT_THAT(errors, ElementsAre("Inst master unbound for inst u!\n"));
    errors.clear();

    // Closes a loop, as top reaches low through z/leaf. The writer must report it and come to an
    // end rather than follow the loop for good.
    place("a/low", "a/top", "loop");
    definitions();
    EXPECT_THAT(errors, Contains("Recursive placement of inst loop in cell low!\n"));
}

TEST_F(EdifOut, ALibraryIsWrittenBeforeTheLibrariesThatPlaceItsCells)
{
    // The cells of a netlist-only library have no views, so the instances of them are not bound.
    read("(edif t (library ZLIB (cell inv (view netlist (viewType NETLIST) (interface (port A) (port Y)))))"
         " (library DESIGN (cell top (view schematic (viewType SCHEMATIC) (interface (port a (direction "
         "INPUT)))"
         "  (contents (instance u1 (viewRef netlist (cellRef inv (libraryRef ZLIB))))"
         "   (instance u2 (viewRef netlist (cellRef inv (libraryRef ZLIB))))"
         "   (net a (joined (portRef a) (portRef A (instanceRef u1))))"
         "   (net n (joined (portRef Y (instanceRef u1)) (portRef A (instanceRef u2)))))))))");
    const Strings before = circuitOf(find("DESIGN", "top", "schematic"));
    // Shows that the nets were read although the instances have no masters. Without this, two
    // circuits that had both lost them would pass as equal.
    ASSERT_THAT(before, Contains("net n u1.Y u2.A"));
    const std::string text = write("DESIGN", "top");
    // The instances cannot lead the writer to the cells of ZLIB, so the order has to come from the
    // library names in their references.
    EXPECT_THAT(linesOf(text, {"(library"}), ElementsAre("(library ZLIB", "(library DESIGN"));
    // Drops what the write may have reported about the unbound instances, so the check at the end
    // covers the second read alone.
    errors.clear();
    db::closeLibs();
    read(text);
    EXPECT_EQ(circuitOf(find("DESIGN", "top", "schematic")), before);
    EXPECT_THAT(errors, IsEmpty());
}

// The pictures are in views named v1 and schematic, where a look for the name symbol would find
// nothing. They must still be written as symbols, and the instances must find them again.
TEST_F(EdifOut, SymbolsAreFoundUnderOtherViewNames)
{
    // The same interface with one dot serves both cells, and that dot is the one shape counted at
    // the end.
    const std::string picture =
        "(viewType SCHEMATIC) (interface (port A) (symbol (figure device (dot (pt 0 0)))))";
    read("(edif d (library P (cell lone (view v1 " + picture +
         ")))"
         "(library L (cell drawn (view schematic " +
         picture +
         "))"
         "(cell top (view schematic (viewType SCHEMATIC) (interface (port B)) (contents"
         "  (instance a (viewRef v1 (cellRef lone (libraryRef P))))"
         "  (instance b (viewRef schematic (cellRef drawn))))))"
         "(cell last (view schematic (viewType SCHEMATIC) (interface)))))");
    const Strings before = circuitOf(find("L", "top", "schematic"));
    const std::string text = write("L", "top");
    db::closeLibs();
    read(text);
    EXPECT_EQ(circuitOf(find("L", "top", "schematic")), before);
    // After the round trip both pictures are found under the name symbol, whatever the first file
    // called their views.
    EXPECT_THAT(shapesOf(find("P", "lone", "symbol"), cdb::Layer::Devices), SizeIs(1));
    EXPECT_THAT(shapesOf(find("L", "drawn", "symbol"), cdb::Layer::Devices), SizeIs(1));
    EXPECT_THAT(errors, IsEmpty());
}

TEST_F(EdifOut, AFigureGroupIsDefinedOnce)
{
    // Layers are pairs of a name and a purpose, while a figure group has just a name. Two layers
    // named m1 must therefore share one group, and a user's wire must not be defined a second time
    // beside the group that the writer adds itself.
    tech().createLayer("m1", "pin");
    tech().createLayer("m1", "drawing");
    tech().createLayer("wire", "label");
    view("top", "schematic");
    // Group m1 has the number 1, that of the layer with the purpose drawing, though the layer with
    // the purpose pin was created first. The groups device, wire, pin and instance are written
    // even if the library has no such layers.
    EXPECT_THAT(linesOf(write("work", "top"), {"(scale", "(figureGroup", "(property layerNumber (integer 1"}),
                ElementsAre("(scale 1000 (E 1 -6) (unit DISTANCE))", "(figureGroup m1",
                            "(property layerNumber (integer 1))", "(figureGroup device", "(figureGroup wire",
                            "(figureGroup pin", "(figureGroup instance"));
}

// The writer states the units of a library as so many per inch or per micron, whatever scale was
// read. An inch is 25400e-6 m, so 1 unit in 254e-7 m, a thousandth of an inch, becomes a scale of
// 1000.
TEST_F(EdifOut, TheScaleStatesTheUnitsOfTheView)
{
    const std::pair<std::string, std::string> cases[] = {
        {"1 (e 254 -7)", "(scale 1000 (E 25400 -6) (unit DISTANCE))"},
        {"1 (e 254 -9)", "(scale 100000 (E 25400 -6) (unit DISTANCE))"},
        {"160 (E 25400 -6)", "(scale 160 (E 25400 -6) (unit DISTANCE))"},
        {"1 (E 1 -9)", "(scale 1000 (E 1 -6) (unit DISTANCE))"},
    };
    for (const auto& [scale, written] : cases) {
        db::closeLibs();
        read("(edif d (library L (technology (numberDefinition (scale " + scale +
             " (unit DISTANCE)))) (cell top (view schematic (viewType SCHEMATIC) (interface)))))");
        // Taken before the write and the close, as the library is gone afterwards.
        const auto units = std::pair(db::getLibByName("L")->dbuPerUU(), db::getLibByName("L")->userUnits);
        const std::string text = write("L", "top");
        EXPECT_THAT(linesOf(text, {"(scale"}), ElementsAre(written)) << scale;
        db::closeLibs();
        read(text);
        EXPECT_EQ(std::pair(db::getLibByName("L")->dbuPerUU(), db::getLibByName("L")->userUnits), units)
            << scale;
    }
}

TEST_F(EdifOut, PropertiesKeepTheirValues)
{
    // A number is written as a whole mantissa and a power of ten, so -2.01 is -201 times 10 to the
    // -2. Nine digits are kept, so 2/3 ends in 7 and 999999999.9 rounds up to 1 times 10 to the 9.
    // An infinite value has no such form and becomes a string, in which special characters are
    // replaced by their codes.
    const std::pair<decltype(cdb::dbProp::value), std::string> cases[] = {
        {0.5, "(number (E 5 -1))"},        {-2.01, "(number (E -201 -2))"},
        {100.0, "(number (E 100 0))"},     {0.0, "(number (E 0 0))"},
        {1e-7, "(number (E 1 -7))"},       {2.0 / 3, "(number (E 666666667 -9))"},
        {999999999.9, "(number (E 1 9))"}, {2.5e300, "(number (E 25 299))"},
        {-HUGE_VAL, "(string \"-inf\")"},  {12, "(integer 12)"},
        {false, "(boolean (false))"},      {"a:b/c%d\"", "(string \"a%58%b%47%c%37%d%34%\")"},
    };
    cdb::inst* instance = place("L/top", "L/leaf");
    for (const auto& [value, form] : cases) {
        // Adding a property with the same name replaces its value. The check for exactly one line
        // relies on that.
        instance->dbAddProp({"p", value});
        EXPECT_THAT(linesOf(write("L", "top"), {"(property p "}), ElementsAre("(property p " + form + ")"));
    }
}

TEST_F(EdifOut, FaultsAreReported)
{
    const QString file = QString::fromStdString(tempPath("out.edf"));
    cdb::cellView& symbol = *place("L/top", "L/leaf")->getMaster();
    // The first two calls name a library and a view that do not exist. They must end before the
    // output is opened, which the check for the file confirms.
    io_EdifOut().write("M", "top", "schematic", file, "");
    io_EdifOut().write("L", "top", "layout", file, "");
    EXPECT_FALSE(std::filesystem::exists(tempPath("out.edf")));
    // On Linux /dev/full can be opened, but writing to it fails for lack of space. This reaches
    // the errors that appear only when the data is written out, while the next call fails on
    // opening.
    io_EdifOut().write("L", "top", "schematic", "/dev/full", "");
    io_EdifOut().write("L", "top", "schematic", file + "/no/folder", "");

    // Three faults are put into one design: a shape that the writer does not support, an instance
    // without a master, and one whose view netlist is not in the switch view list.
    symbol.dbCreatePath(std::array{cdb::Point(0, 0), cdb::Point(9, 0)}, cdb::Layer::Devices, {});
    find("L", "top", "schematic").dbCreateInst({"L", "lost!", "symbol"}, {}, R0, 1.0, "u");
    view("plain", "netlist");
    find("L", "top", "schematic").dbCreateInst({"work", "plain", "netlist"}, {}, R0, 1.0, "n");
    // The reference to the unbound cell is still written, with its name escaped, and the external
    // library far that does not exist does not stop the file either.
    EXPECT_THAT(write("L", "top", "far"), HasSubstr("(cellRef (rename lost_ \"lost!\") (libraryRef L))"));
    // The order of the messages follows the work: the four failed calls, then the walk through the
    // instances, then the external libraries and last the shapes.
    EXPECT_THAT(errors, ElementsAre("Library M not found!\n", "CellView top  layout not found!\n",
                                    HasSubstr("/dev/full"), HasSubstr("/no/folder"),
                                    "Inst master unbound for inst u!\n",
                                    "No valid switch view found for instance n, check switch view list.\n",
                                    "External library far not found!\n", "Unimplemented shape type path\n"));
}

} // namespace
