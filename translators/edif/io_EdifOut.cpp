// The EDIF writer: the document, its libraries and their technology.
#include "translators/edif/io_EdifOut.h"

#include "libcpp/cpp_exception.h"
#include "libcpp/cpp_system.h"
#include "translators/edif/writer.h"

#include <cmath>

namespace io::edif {
namespace {

/// The system layers whose names figures and displays use as their groups.
constexpr int schematicLayers[] = {cdb::Layer::Devices, cdb::Layer::Wires, cdb::Layer::Pins,
                                   cdb::Layer::Instances};

// Cells that are not drawings take one of these two fixed names in nameCells, whatever their view
// is called in the database.
const Identifier symbolView{"symbol", "symbol"};
const Identifier schematicView{"schematic", "schematic"};

std::string valueForm(const std::string& text)
{
    return "(string " + quoted(text, "/:") + ')';
}

// The overloads are chosen by the exact type of the value. A plain character pointer would land
// here and not in the string form, since C++ prefers its built-in conversion to bool, so text must
// arrive as std::string.
std::string valueForm(bool truth)
{
    return truth ? "(boolean (true))" : "(boolean (false))";
}

std::string valueForm(int number)
{
    return "(integer " + std::to_string(number) + ')';
}

// An infinite value becomes text, (string "inf"), so a reader gets a property of another type than
// for a finite one.
std::string valueForm(double number)
{
    // EDIF has no number for "inf" and "nan".
    return std::isfinite(number) ? "(number " + exponentForm(number) + ')'
                                 : valueForm(cppFormat("%g", number));
}

/// Where `name` ends with the index of a bit, as d[3], d<3> and d(3) do: the name up to the index, and it.
std::optional<std::pair<std::string_view, int>> bitOf(std::string_view name)
{
    // The position of the closing bracket in the first list picks its partner from the second, so
    // d[3> is not taken for a bit. A name that ends otherwise gives npos, which is passed on
    // without indexing the list.
    const size_t kind = name.empty() ? name.npos : std::string_view("]>)").find(name.back());
    const size_t open = kind == name.npos ? kind : name.rfind("[<("[kind]);
    if (open == name.npos || open == 0)
        return std::nullopt;
    // For d[12] this is "12". For a range such as d<3:0> it is "3:0", which fails the digit test,
    // so a pin that is already an array never counts as a bit.
    const std::string_view digits = name.substr(open + 1, name.size() - open - 2);
    // The database numbers bits in 16 bits.
    if (digits.empty() || digits.size() > 5 || !std::ranges::all_of(digits, cppIsDigit))
        return std::nullopt;
    // The prefix keeps its opening bracket, so that d[1] and d<0> have different prefixes and are
    // not joined into one bus.
    return std::pair(name.substr(0, open + 1), cppLeadingNumber<int>(digits));
}

// The lists are compared in order. Equal properties in another order count as different, which
// merely splits a bus into several ports.
bool haveSameProperties(const cdb::pin& a, const cdb::pin& b)
{
    const auto first = a.dbGetPropList();
    const auto second = b.dbGetPropList();
    return std::ranges::equal(first, second, [](const cdb::dbProp& x, const cdb::dbProp& y) {
        return x.name == y.name && x.value == y.value;
    });
}

/// How many of `pins`, from the first, are the bits of one bus in the order of their indices, alike in all
/// that a port says of them; 1 where the first is no bit of a bus.
size_t busLength(std::span<const cdb::pin* const> pins)
{
    // `pins` must not be empty.
    const auto first = bitOf(pins.front()->name());
    size_t length = 1;
    // The first step, +1 or -1, sets the direction for the rest. For d[0], d[1], d[2], d[1] the
    // steps are +1, +1 and -1, so the run ends with length 3. A repeated index gives step 0 and
    // ends it too.
    for (int step = 0; first && length < pins.size(); ++length) {
        const auto bit = bitOf(pins[length]->name());
        // The previous pin is known to be a bit here: it is either the first or one that has
        // passed the test below.
        const int delta = bit ? bit->second - bitOf(pins[length - 1]->name())->second : 0;
        if (!bit || bit->first != first->first || std::abs(delta) != 1 || (step != 0 && delta != step) ||
            pins[length]->direction() != pins.front()->direction() ||
            !haveSameProperties(*pins[length], *pins.front()))
            break;
        step = delta;
    }
    return length;
}

} // namespace

// Ends the innermost `forms` forms with one parenthesis each. The level drops before the line is
// written, so that the parenthesis stands at the level outside the form. Zero writes nothing.
void Writer::close(int forms)
{
    for (; forms > 0; --forms) {
        --m_level;
        line(')');
    }
}

void Writer::write(const NameList& externalLibs, const std::vector<LibraryOutline>& libraries)
{
    // This has to come first: the methods below look up names, ports and external views that it
    // settles, and an instance may refer to a view whose definition comes later.
    nameCells(externalLibs, libraries);
    writeHeader();
    // A library that is named twice in the list is still declared once.
    cppStringSet declared;
    for (const std::string& name : externalLibs) {
        if (declared.insert(name).second)
            writeExternal(name);
    }
    for (const LibraryOutline& library : libraries)
        writeLibrary(library);
    // Ends the edif form, which writeHeader leaves open. The level is then back at 0 if each open
    // has met its close.
    close();
    if (m_level != 0)
        db::error("indent level = %d\n", m_level);
    m_out.close();
}

/// Settles how each view that the file will define, and each of its ports, is referred to.
void Writer::nameCells(const NameList& externalLibs, const std::vector<LibraryOutline>& libraries)
{
    for (const cdb::library* lib : *db::m_libs) {
        m_libraryNames.reserve(lib->libName());
        for (const cdb::cell* cell : lib->cells())
            m_cellNamesByLibrary[lib->libName()].reserve(cell->name());
    }

    // A second call for the same view does nothing. This matters because defineView appends to the
    // port and array lists, so a repeat would double the ports.
    const auto declare = [&](const cdb::cellView* view) {
        if (view && externalLibs.contains(view->libName()) && !m_externalViews.contains(view))
            defineView(m_externalViews[view], m_viewNames[view->viewName()], *view);
    };
    // Symbols of external libraries are declared even if no instance places them. Masters of other
    // view kinds are added further down, when an instance uses them.
    for (const cdb::library* lib : *db::m_libs) {
        for (const cdb::cellView* view : lib->cellViews()) {
            if (view->viewKind() == cdb::ViewKind::Symbol)
                declare(view);
        }
    }
    for (const LibraryOutline& library : libraries) {
        for (const CellOutline& cell : library.cells) {
            // A drawing keeps the name of its view. A cell that is only a schematic is one view, which is
            // read back as one.
            const Identifier& name = cell.isDrawing ? m_viewNames[cell.contents->viewName()]
                                     : cell.interface == cell.contents ? schematicView
                                                                       : symbolView;
            defineView(m_libraryViews[cell.cell], name, *cell.interface);
            for (const cdb::inst* instance : cell.instances())
                declare(instance->getMaster());
        }
    }
}

// Fills `written` from the pins of `view`. It expects an empty record, as it appends. The names of
// all pins are reserved in a first pass, before the second defines any port, so that the made-up
// range names meet the complete set.
void Writer::defineView(WrittenView& written, const Identifier& name, const cdb::cellView& view)
{
    written.word = name.word;
    written.definition = name.definition();
    NameSpace names;
    std::vector<const cdb::pin*> pins;
    for (const cdb::pin* pin : view.pins()) {
        names.reserve(pin->name());
        pins.push_back(pin);
    }
    // Each pass writes one port for one pin or one whole bus, and goes on behind it. With pins a,
    // d[3], d[2], d[1], d[0] the first pass takes a, and the second has first = 1 and end = 5.
    for (size_t first = 0; first < pins.size();) {
        size_t end = first + busLength(std::span(pins).subspan(first));
        std::string_view portName = pins[first]->name();
        int size = arraySize(*pins[first]);
        // The bits of a bus are an array again, named by their range, whose member 0 is the first bit; unless
        // a pin has that name.
        std::string range;
        if (end - first > 1) {
            const std::string_view last = pins[end - 1]->name();
            const size_t open = portName.find_last_of("[<(");
            // From d[3] to d[0] this joins "d[3", ':' and "0]" to d[3:0]. The position of the
            // bracket in the first name holds for the last one too, as busLength has compared the
            // prefixes.
            range = std::string(portName.substr(0, portName.size() - 1)) + ':' +
                    std::string(last.substr(open + 1));
            // On a clash the first bit becomes a port of its own, and the next pass tries the
            // rest: if d[3:0] is taken, d[3] stands alone and d[2:0] is tried next.
            if (view.dbFindPinByName(range)) {
                range.clear();
                end = first + 1;
            }
        }
        if (!range.empty()) {
            // From here on `portName` is a view of the stored string, and the port list keeps that
            // view. The container must therefore leave its strings in place when it grows.
            portName = written.arrayNames.emplace_back(std::move(range));
            written.arrayOfFirstBit[pins[first]->name()] = portName;
            size = static_cast<int>(end - first);
        }
        // The arrays keep a pointer to this entry, so the map must not move its values when later
        // ports are added.
        const Identifier& port = written.ports[portName] = names.define(portName);
        if (size > 0)
            written.arrays.push_back({&port, size});
        // The first pin stands for the whole bus when writePorts asks for direction and
        // properties, which is valid because busLength ends a run where either differs.
        written.portList.push_back({portName, size, pins[first]});
        first = end;
    }
}

void Writer::writeHeader()
{
    open("edif ", ownDesignName);
    line("(edifVersion 2 0 0)");
    line("(edifLevel 0)");
    line("(keywordMap (keywordLevel 0))");
    writeStatus();
}

void Writer::writeStatus()
{
    const std::tm now = cppLocalTime();
    open("status");
    open("written");
    // The C library counts years from 1900 and months from 0, hence the two corrections.
    line(cppFormat("(timestamp %04d %02d %02d %02d %02d %02d)", now.tm_year + 1900, now.tm_mon + 1,
                   now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec));
    line("(author \"Brackwen Design Systems\")");
    line("(dataOrigin ", quoted(cppGetHostName()), ')');
    open("program \"durvi\"");
    line("(version ", quoted(db::m_version), ')');
    // Ends program, written and status.
    close(3);
}

void Writer::writeExternal(const std::string& libName)
{
    // An unknown library is reported before any form is opened, so the level stays right and
    // writing goes on with the next one.
    const cdb::library* lib = db::getLibByName(libName);
    if (!lib)
        return db::error("External library %s not found!\n", libName.c_str());
    open("external ", m_libraryNames[lib->libName()].definition());
    line("(edifLevel 0)");
    line("(technology (numberDefinition))");
    for (const cdb::cell* cell : lib->cells()) {
        std::vector<cdb::cellView*> views = cell->cellViews();
        // Views that nameCells did not declare are dropped here. Looking them up below would
        // create empty entries. A cell that has none left is omitted.
        std::erase_if(views, [&](const cdb::cellView* view) { return !m_externalViews.contains(view); });
        if (views.empty())
            continue;
        open("cell ", m_cellNamesByLibrary[lib->libName()][cell->name()].definition(), " (cellType GENERIC)");
        for (const cdb::cellView* view : views) {
            open("view ", m_externalViews[view].definition, " (viewType GRAPHIC)");
            open("interface");
            writePorts(m_externalViews[view]);
            close(2);
        }
        close();
    }
    close();
}

void Writer::writeLibrary(const LibraryOutline& library)
{
    const std::string_view libName = library.lib->libName();
    open("library ", m_libraryNames[libName].definition());
    line("(edifLevel 0)");
    // This must precede the cells, as groupOf finds the groups of their figures through the
    // technology and names that it sets.
    writeTechnology(*library.lib->tech());
    for (const CellOutline& cell : library.cells) {
        const WrittenView& written = m_libraryViews[cell.cell];
        open("cell ", m_cellNamesByLibrary[libName][cell.cell->name()].definition(), " (cellType GENERIC)");
        // The reader puts the contents of a schematic into the view "schematic", and those of other types
        // into the view of their name.
        const char* type = !cell.isDrawing                      ? "  (viewType SCHEMATIC)"
                           : cell.contents->getNumShapes() == 0 ? " (viewType NETLIST)"
                                                                : " (viewType GRAPHIC)";
        // A drawing must have contents, since their shapes were counted above without a test for
        // null. Other cells may lack them, and then consist of an interface alone.
        open("view ", written.definition, type);
        writeInterface(cell, written);
        if (cell.contents)
            writeContents(*cell.contents, written);
        close(2);
    }
    close();
}

// Where this is false no group is written for the layer, and groupOf uses the caller's substitute
// instead.
bool Writer::hasFigureGroup(const cdb::techFile& tech, int layer)
{
    return layer < cdb::Layer::FirstSystem ? tech.layerTable(layer).defined
                                           : std::ranges::count(schematicLayers, layer) > 0;
}

void Writer::writeTechnology(const cdb::techFile& tech)
{
    open("technology");
    open("numberDefinition");
    // (E m e) means m times 10 to the power e, in metres: 25400e-6 is one inch and 1e-6 one
    // micron. With 1000 units to the micron, the scale says that 1000 units of the file are 1e-6
    // m.
    line("(scale ", m_top.dbuPerUU(), m_top.userUnits == inchUnits ? " (E 25400 -6)" : " (E 1 -6)",
         " (unit DISTANCE))");
    close();

    std::vector<int> layers;
    for (int layer = 0; layer < cdb::Layer::Count; ++layer) {
        if (hasFigureGroup(tech, layer))
            layers.push_back(layer);
    }

    // A figure group has no purpose, so one layer stands for all of its name: the drawing layer, if any.
    std::unordered_map<std::string_view, int> layerByName;
    m_tech = &tech;
    // Group names start afresh for each library, since each brings its own technology.
    m_figureGroups = {};
    // These are named first, so that they keep their spelling.
    for (const int layer : schematicLayers)
        m_figureGroups[tech.getLayerName(layer)];
    for (const int layer : layers) {
        m_figureGroups.reserve(tech.getLayerName(layer));
        // The first layer of a name is kept until a drawing layer replaces it. If layer 4 is
        // metal/pin and layer 5 metal/drawing, 4 is entered, then 5 takes its place, and the loop
        // below writes 5 alone.
        int& chosen = layerByName.try_emplace(tech.getLayerName(layer), layer).first->second;
        if (cppIsEqual(tech.getLayerPurpose(layer), "drawing"))
            chosen = layer;
    }
    for (const int layer : layers) {
        if (layerByName[tech.getLayerName(layer)] == layer)
            writeFigureGroup(tech, layer);
    }
    close();
}

void Writer::writeFigureGroup(const cdb::techFile& tech, int layer)
{
    const cdb::Layer& record = tech.layerTable(layer);
    open("figureGroup ", m_figureGroups[tech.getLayerName(layer)].definition());
    line("(color ", record.color.red, ' ', record.color.green, ' ', record.color.blue, ')');
    line("(visible ", record.visible ? "(true)" : "(false)", ')');
    // The group carries just a name, so the number and purpose of the layer chosen for it are
    // added as properties.
    line("(property layerNumber (integer ", layer, "))");
    line("(property purpose (string ", quoted(tech.getLayerPurpose(layer)), "))");
    close();
}

void Writer::writeProperties(const cdb::dbObj& object)
{
    for (const cdb::dbProp& property : object.dbGetPropList()) {
        if (property.type() == cdb::PropType::Choice)
            db::error("property type %d unimplemented!\n", static_cast<int>(property.type()));
        // The visitor picks the valueForm overload for the type held. A type added to the variant
        // needs an overload of its own, or it may convert silently to one of the present ones.
        line("(property ", m_propertyNames[property.name].definition(), ' ',
             std::visit([](const auto& value) { return valueForm(value); }, property.value), ')');
    }
}

} // namespace io::edif

void io_EdifOut::write(const QString& libName, const QString& cellName, const QString& viewName,
                       const QString& fileName, const QString& externalLibs)
{
    cdb::library* lib = db::getLibByName(libName.toStdString());
    if (!lib)
        return db::error("Library %s not found!\n", qUtf8Printable(libName));
    cdb::cellView* top = lib->dbOpenCellView(cellName.toStdString(), viewName.toStdString(), 'r');
    if (!top)
        return db::error("CellView %s  %s not found!\n", qUtf8Printable(cellName), qUtf8Printable(viewName));

    // The order of the libraries is settled before the writer runs, because nameCells reserves
    // names and declares external symbols in that order.
    db::m_libs->sort(
        [](cdb::library* a, cdb::library* b) { return std::string_view(a->libName()) < b->libName(); });
    const io::NameList externals(qUtf8Printable(externalLibs), cppWhiteSpace);
    const auto libraries = io::edif::outlineLibraries(*top, externals);
    try {
        // The writer lasts for this statement alone. A cppException that ends it midway is
        // reported below and does not reach the caller.
        io::edif::Writer(fileName.toStdString(), *top).write(externals, libraries);
    } catch (const cppException& failure) {
        db::error("%s", failure.what());
    }
}
